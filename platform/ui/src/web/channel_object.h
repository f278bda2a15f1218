#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform::ui::detail {

// The object a page reaches over Qt WebChannel: it sends texts to the program
// and hears the program's texts and bytes.
class ChannelObject : public QObject {
    Q_OBJECT
public:
    ChannelObject(std::function<void(const QString&)> onText, QObject* parent)
        : QObject(parent), onText_(std::move(onText)) {}
    Q_INVOKABLE void send(const QString& text) {
        if (onText_) onText_(text);
    }

signals:
    void received(const QString& text);
    void receivedBytes(const QString& base64);
    void closed();

private:
    std::function<void(const QString&)> onText_;
};

}  // namespace platform::ui::detail

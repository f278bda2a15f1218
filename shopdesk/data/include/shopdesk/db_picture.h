#pragma once

// DbPicture: shows one picture kept in the PicInBinary table of client.db.

#include <vector>

#include "commonui/picture_ctrl.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

class DbPicture : public platform::ui::Dialog {
public:
    static constexpr unsigned kPictureId = 1087;
    // The stored picture the dialog shows.
    static constexpr const char* kPictureName = "homegtsy.png";

    explicit DbPicture(platform::ui::Window* parent = nullptr);
    ~DbPicture() override;

    const std::vector<unsigned char>& PictureBytes() const { return m_pBuffer; }
    long PictureLength() const { return m_nLength; }

protected:
    bool OnInitDialog() override;
    void OnPaint() override;

private:
    // Bound to the static control, as the dialog's template has it; the picture
    // itself is painted on the dialog.
    CPictureCtrl m_picture;
    platform::ui::Button m_ok;
    platform::ui::Button m_cancel;
    std::vector<unsigned char> m_pBuffer;
    long m_nLength = 0;
};

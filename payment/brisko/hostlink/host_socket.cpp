#include "hostlink/host_socket.h"

#include <cstring>

namespace brisko {

bool CHostSocket::doconnect(const char* serverip, std::uint16_t serverport) {
    if (!serverip || !*serverip || serverport == 0) return false;
    Close();
    received_ = 0;  // nothing of an earlier connection is read as this one's
    if (client_.Connect(serverip, serverport, connectTimeout_) != platform::NetError::Ok) return false;
    std::memset(address_, 0, sizeof address_);
    std::strncpy(address_, serverip, sizeof address_ - 1);
    port_ = serverport;
    connected_ = true;
    return true;
}

int CHostSocket::dodatarecv(std::chrono::milliseconds wait) {
    if (!connected_) return -1;
    if (received_ == kCapacity) return static_cast<int>(received_);
    std::size_t got = 0;
    const platform::NetError e =
        client_.Receive(buffer_ + received_, kCapacity - received_, got, wait);
    if (e == platform::NetError::Timeout || (e == platform::NetError::Ok && got == 0)) return 0;
    if (e != platform::NetError::Ok) {
        Close();
        return -1;
    }
    received_ += got;
    return static_cast<int>(received_);
}

bool CHostSocket::waitForData(std::chrono::milliseconds wait) {
    // A full buffer reads nothing more: the caller's take must run first.
    if (!connected_ || received_ == kCapacity) return connected_;
    // An error is for the read to find and report.
    return client_.WaitReadable(wait) != platform::NetError::Timeout;
}

int CHostSocket::dodatasend(const std::uint8_t* data, int len) {
    if (!client_.connected()) {
        connected_ = false;
        return 0;
    }
    if (!data || len <= 0) return -1;
    return client_.Send(data, static_cast<std::size_t>(len), sendTimeout_) == platform::NetError::Ok ? len : -1;
}

int CHostSocket::doconnectsend(const char* serverip, std::uint16_t serverport, const std::uint8_t* data, int len) {
    if (!doconnect(serverip, serverport)) return -1;
    return dodatasend(data, len);
}

void CHostSocket::Close() {
    // The descriptor is given up with the connection: its number may soon be another file's.
    client_.Close();
    connected_ = false;
}

void CHostSocket::take(std::size_t n) {
    if (n >= received_) {
        received_ = 0;
        return;
    }
    std::memmove(buffer_, buffer_ + n, received_ - n);
    received_ -= n;
}

std::size_t CHostSocket::feed(const std::uint8_t* bytes, std::size_t n) {
    if (!bytes) return 0;
    const std::size_t k = n < kCapacity - received_ ? n : kCapacity - received_;
    std::memcpy(buffer_ + received_, bytes, k);
    received_ += k;
    return k;
}

}  // namespace brisko

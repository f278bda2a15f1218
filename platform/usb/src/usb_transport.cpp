#include <libusb-1.0/libusb.h>

#include "platform/bulk_transport.h"

namespace platform {

namespace {

BulkResult resultOf(int r) {
    switch (r) {
        case 0: return BulkResult::Ok;
        case LIBUSB_ERROR_TIMEOUT: return BulkResult::Timeout;
        case LIBUSB_ERROR_NO_DEVICE: return BulkResult::NoDevice;
        default: return BulkResult::Failed;
    }
}

class UsbTransport final : public BulkTransport {
public:
    ~UsbTransport() override { Close(); }

    bool Open(std::uint16_t vendorId, std::uint16_t productId) override {
        Close();
        if (vendorId == 0 && productId == 0) return false;  // no device configured
        if (libusb_init(&ctx_) != 0) {
            ctx_ = nullptr;
            return false;
        }
        dev_ = libusb_open_device_with_vid_pid(ctx_, vendorId, productId);
        if (!dev_ || !findEndpoints()) {
            Close();
            return false;
        }
        (void)libusb_set_auto_detach_kernel_driver(dev_, 1);
        if (libusb_claim_interface(dev_, interface_) != 0) {
            Close();
            return false;
        }
        claimed_ = true;
        return true;
    }

    BulkResult Write(const std::uint8_t* data, int len, int timeoutMs) override {
        if (!dev_) return BulkResult::NoDevice;
        int done = 0;
        while (done < len) {
            int n = 0;
            const int r = libusb_bulk_transfer(dev_, out_, const_cast<std::uint8_t*>(data + done), len - done, &n,
                                               static_cast<unsigned>(timeoutMs));
            done += n;
            if (r != 0) return resultOf(r);
        }
        return BulkResult::Ok;
    }

    BulkResult Read(std::uint8_t* buf, int cap, int& got, int timeoutMs) override {
        got = 0;
        if (!dev_) return BulkResult::NoDevice;
        const int r = libusb_bulk_transfer(dev_, in_, buf, cap, &got, static_cast<unsigned>(timeoutMs));
        return got > 0 ? BulkResult::Ok : resultOf(r);
    }

    void Close() override {
        if (dev_ && claimed_) (void)libusb_release_interface(dev_, interface_);
        claimed_ = false;
        if (dev_) libusb_close(dev_);
        dev_ = nullptr;
        if (ctx_) libusb_exit(ctx_);
        ctx_ = nullptr;
    }

private:
    // The first interface with a bulk endpoint each way.
    bool findEndpoints() {
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(dev_), &cfg) != 0) return false;
        bool found = false;
        for (int i = 0; i < cfg->bNumInterfaces && !found; ++i) {
            for (int a = 0; a < cfg->interface[i].num_altsetting && !found; ++a) {
                const libusb_interface_descriptor& d = cfg->interface[i].altsetting[a];
                unsigned char in = 0, out = 0;
                for (int e = 0; e < d.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = d.endpoint[e];
                    if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                    if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                        in = ep.bEndpointAddress;
                    else
                        out = ep.bEndpointAddress;
                }
                if (in && out) {
                    in_ = in;
                    out_ = out;
                    interface_ = d.bInterfaceNumber;
                    found = true;
                }
            }
        }
        libusb_free_config_descriptor(cfg);
        return found;
    }

    libusb_context* ctx_ = nullptr;
    libusb_device_handle* dev_ = nullptr;
    bool claimed_ = false;
    int interface_ = 0;
    unsigned char in_ = 0, out_ = 0;
};

}  // namespace

std::unique_ptr<BulkTransport> MakeUsbTransport() {
    return std::make_unique<UsbTransport>();
}

}  // namespace platform

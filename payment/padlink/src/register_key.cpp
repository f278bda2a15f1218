#include "padlink/register_key.h"

#include "platform/registry.h"

namespace padlink {

struct CRegisterKey::Impl {
    platform::reg::Key key;
};

CRegisterKey::CRegisterKey() : impl_(std::make_unique<Impl>()) {}

CRegisterKey::~CRegisterKey() {
    Close();
}

long CRegisterKey::Open(RegRoot root, const char* subKey, unsigned) {
    path_ = subKey ? subKey : "";
    const auto r =
        root == RegRoot::LocalMachine ? platform::reg::Root::LocalMachine : platform::reg::Root::CurrentUser;
    return impl_->key.Create(r, path_);
}

long CRegisterKey::QueryValue(const char* name, std::uint32_t* value) {
    if (!impl_->key.isOpen()) return platform::reg::kInvalidHandle;
    if (!name || !value) return platform::reg::kInvalidParameter;
    std::uint32_t v = 0;
    const long r = impl_->key.QueryDword(name, v);
    if (r == platform::reg::kSuccess) *value = v;
    return r;
}

long CRegisterKey::SetValue(const char* name, std::uint32_t value) {
    if (!impl_->key.isOpen()) return platform::reg::kInvalidHandle;
    if (!name) return platform::reg::kInvalidParameter;
    return impl_->key.SetDword(name, value);
}

void CRegisterKey::Close() {
    if (impl_) impl_->key.Close();
}

}  // namespace padlink

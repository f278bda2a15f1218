#include <mutex>

#include "platform/module.h"
#include "platform/ocr/ocr.h"
#include "platform/paths.h"

namespace platform::ocr {

namespace {

constexpr const char* kPictureModule = "libplatform_ocr_pictures.so";

using BinarizeFn = int (*)(const char*);

// The picture codecs' module beside this library, loaded once and kept.
BinarizeFn Binarizer() {
    static std::once_flag once;
    static BinarizeFn fn = nullptr;
    // Never unloaded: the codecs' libraries stay to the process's end.
    static Module* module = new Module;
    std::call_once(once, [] {
        const auto path = ModuleDir(reinterpret_cast<const void*>(&Binarizer)) / kPictureModule;
        if (module->Load(path) != ModuleError::Ok) return;
        fn = module->FindAs<BinarizeFn>("platform_ocr_binarize_file");
    });
    return fn;
}

}  // namespace

bool BinarizeFile(const std::filesystem::path& file) {
    const BinarizeFn fn = Binarizer();
    return fn && fn(file.string().c_str()) != 0;
}

}  // namespace platform::ocr

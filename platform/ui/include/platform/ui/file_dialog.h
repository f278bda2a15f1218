#pragma once

#include <functional>
#include <string>

#include "platform/export.h"
#include "platform/ui/image.h"
#include "platform/ui/types.h"

namespace platform::ui {

// A save-file dialog: default extension (added when the chosen name has
// none), default file name, filter ("Text (*.txt)|*.txt|" as the system's, may
// be empty), and the prompt before an existing file is replaced. Texts GBK.
struct SaveFileRequest {
    std::string defaultExtension;
    std::string fileName;
    std::string filter;
    bool promptOverwrite = true;
};

// Tests answer the dialog through the hook: it gets the request and returns
// the path chosen, or an empty text for a cancel.
using SaveFileHook = std::function<std::string(const SaveFileRequest&)>;
PLATFORM_API void SetSaveFileHook(SaveFileHook hook);

// The path chosen (GBK), or empty when the user cancelled.
PLATFORM_API std::string RunSaveFileDialog(Hwnd owner, const SaveFileRequest& request);

// An open-file dialog for one existing file: default extension (added when
// the chosen name has none) and filter, as for saving. Tests answer it
// through its hook as for the save dialog. The process's current directory is
// left as it was.
struct OpenFileRequest {
    std::string defaultExtension;
    std::string filter;
};
using OpenFileHook = std::function<std::string(const OpenFileRequest&)>;
PLATFORM_API void SetOpenFileHook(OpenFileHook hook);
// The path chosen (GBK), or empty when the user cancelled.
PLATFORM_API std::string RunOpenFileDialog(Hwnd owner, const OpenFileRequest& request);

// Writes the picture in the format of the file's extension: ".png" PNG,
// ".jpg"/".jpeg" JPEG, anything else a BMP. Path in GBK.
PLATFORM_API bool SaveImageByExtension(const Image& image, const std::string& path);

}  // namespace platform::ui

#include "app/files/file_dialogs.h"

#include <atomic>

namespace {
std::atomic<FileDialogProvider*> g_provider{nullptr};

std::u16string Run(FileDialogRequest request) {
  FileDialogProvider* provider = g_provider.load();
  if (provider == nullptr) return {};
  return provider->Run(request);
}
}  // namespace

void SetFileDialogProvider(FileDialogProvider* provider) { g_provider.store(provider); }

std::u16string DefaultExtensionOf(const FileFilter& filter) {
  const std::u16string& p = filter.pattern;
  if (p.size() < 3 || p.compare(0, 2, u"*.") != 0) return {};
  std::u16string ext = p.substr(2);
  if (ext.find_first_of(u"*?;") != std::u16string::npos) return {};
  return ext;
}

std::u16string ShowSaveFileDialog(const FileFilter& filter, std::u16string_view title,
                                  std::u16string_view initialFolder) {
  FileDialogRequest request;
  request.save = true;
  request.filter = filter;
  request.title = std::u16string(title);
  request.initialFolder = std::u16string(initialFolder);
  request.defaultExtension = DefaultExtensionOf(filter);
  request.confirmOverwrite = true;
  return Run(std::move(request));
}

std::u16string ShowOpenFileDialog(const FileFilter& filter, std::u16string_view title,
                                  std::u16string_view initialFolder) {
  FileDialogRequest request;
  request.filter = filter;
  request.title = std::u16string(title);
  request.initialFolder = std::u16string(initialFolder);
  request.fileMustExist = true;
  return Run(std::move(request));
}

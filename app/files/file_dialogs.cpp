/*
 * Builds a chooser request from a filter, a title and a start folder and passes it to the UI kit,
 * with a default extension only when saving.
 */
#include "app/files/file_dialogs.h"

#include "uikit/window.h"

namespace {

uikit::FileDialogRequest Request(const FileFilter& filter, std::u16string_view title, std::u16string_view folder) {
  uikit::FileDialogRequest request;
  request.title = std::u16string(title);
  request.filterName = filter.name;
  request.filterPattern = filter.pattern;
  request.initialFolder = std::u16string(folder);
  return request;
}

}  // namespace

std::u16string DefaultExtensionOf(const FileFilter& filter) {
  const std::u16string& p = filter.pattern;
  // The shortest pattern accepted is "*." plus one character: "*.bin" goes on to give "bin", while
  // "*" stops here.
  if (p.size() < 3 || p.compare(0, 2, u"*.") != 0) return {};
  std::u16string ext = p.substr(2);
  // Turns away "*.*" and lists such as "*.hex;*.bin", which name no single extension.
  if (ext.find_first_of(u"*?;") != std::u16string::npos) return {};
  return ext;
}

std::u16string ShowSaveFileDialog(const FileFilter& filter, std::u16string_view title,
                                  std::u16string_view initialFolder) {
  uikit::FileDialogRequest request = Request(filter, title, initialFolder);
  request.defaultExtension = DefaultExtensionOf(filter);
  return uikit::ShowSaveFileDialog(request);
}

std::u16string ShowOpenFileDialog(const FileFilter& filter, std::u16string_view title,
                                  std::u16string_view initialFolder) {
  return uikit::ShowOpenFileDialog(Request(filter, title, initialFolder));
}

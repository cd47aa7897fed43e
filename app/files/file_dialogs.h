#pragma once
// The file choosers of the device image and macro file commands, shown by the UI kit's backend
// (tests answer them through the headless host's file dialog handler).

#include <string>
#include <string_view>

// A filter: a display name and one pattern ("Bin File", "*.bin").
struct FileFilter {
  std::u16string name = u"Bin File";
  std::u16string pattern = u"*.bin";
};

inline constexpr std::u16string_view kDefaultFileDialogTitle = u"Please Seleted File";
inline const FileFilter kHexFileFilter{u"Hex File", u"*.hex"};

// The extension a filter pattern names ("*.hex" -> "hex"); empty for "*" or "*.*".
std::u16string DefaultExtensionOf(const FileFilter& filter);

// The save chooser: the default extension follows the filter (a typed name without extension gets
// ".hex" with the macro filter, ".bin" with the image filter). The chosen path, or the empty text
// when the user cancelled.
std::u16string ShowSaveFileDialog(const FileFilter& filter = FileFilter(),
                                  std::u16string_view title = kDefaultFileDialogTitle,
                                  std::u16string_view initialFolder = u"");
// The open chooser (no default extension).
std::u16string ShowOpenFileDialog(const FileFilter& filter = FileFilter(),
                                  std::u16string_view title = kDefaultFileDialogTitle,
                                  std::u16string_view initialFolder = u"");

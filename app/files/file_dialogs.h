#pragma once
// The file choosers of the device image and macro file commands. The UI backend installs the
// provider that shows the desktop's dialogs; without one every chooser answers "cancelled".

#include <string>
#include <string_view>

// A filter: a display name and one pattern ("Bin File", "*.bin").
struct FileFilter {
  std::u16string name = u"Bin File";
  std::u16string pattern = u"*.bin";
};

struct FileDialogRequest {
  bool save = false;                // a save chooser (else an open chooser)
  FileFilter filter;                // the one filter, selected
  std::u16string title;             // caption
  std::u16string initialFolder;     // empty: the chooser's own choice
  std::u16string defaultExtension;  // save only: added to a typed name without extension ("bin", "hex")
  bool confirmOverwrite = false;    // save: ask before replacing an existing file
  bool fileMustExist = false;       // open: only existing files
};

// Shows one chooser; returns the chosen path, or the empty text when the user cancelled.
class FileDialogProvider {
 public:
  virtual ~FileDialogProvider() = default;
  virtual std::u16string Run(const FileDialogRequest& request) = 0;
};

// Installs the provider (not owned; nullptr removes it).
void SetFileDialogProvider(FileDialogProvider* provider);

inline constexpr std::u16string_view kDefaultFileDialogTitle = u"Please Seleted File";
inline const FileFilter kHexFileFilter{u"Hex File", u"*.hex"};

// The extension a filter pattern names ("*.hex" -> "hex"); empty for "*" or "*.*".
std::u16string DefaultExtensionOf(const FileFilter& filter);

// The save chooser: asks before overwriting; the default extension follows the filter.
std::u16string ShowSaveFileDialog(const FileFilter& filter = FileFilter(),
                                  std::u16string_view title = kDefaultFileDialogTitle,
                                  std::u16string_view initialFolder = u"");
// The open chooser: the file must exist.
std::u16string ShowOpenFileDialog(const FileFilter& filter = FileFilter(),
                                  std::u16string_view title = kDefaultFileDialogTitle,
                                  std::u16string_view initialFolder = u"");

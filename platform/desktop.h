#pragma once

#include <QString>
#include <QUrl>

// The desktop's file manager, URL opening and login autostart.
namespace vantorel::platform::desktop {

// Shows the file selected in the file manager (FileManager1.ShowItems over
// D-Bus); falls back to opening its folder. Does not check that it exists.
void revealInFileManager(const QString& path);

// Opens a URL with the user's default handler. True when a handler took it.
bool openUrl(const QUrl& url);

// Creates (with parents) and opens a folder. A folder that cannot be created
// is still handed to the file manager.
void openFolder(const QString& path);

// Start at login through an XDG autostart entry. `executable` is the program
// the entry starts. Throws platform::DesktopError when the entry cannot be
// written or removed.
void setLaunchAtLogin(bool enabled, const QString& executable);
bool isLaunchAtLoginEnabled();
QString autostartEntryPath();

}  // namespace vantorel::platform::desktop

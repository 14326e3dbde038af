/*
 * Answers whether a page may run a bridge operation by searching a fixed table of operation and
 * window pattern pairs. is_granted first demands a built-in page, then one entry that fits both
 * the operation and the calling window's label. Nothing here changes at run time, so the functions
 * share no mutable state and need no order of calls. The refusal text is built separately and
 * checks nothing itself, so a caller asks is_granted first.
 */
#include "bridge/permissions.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace nx {
namespace {

constexpr std::string_view kAnyWindow = "*";

// Gives each entry below the any-window pattern. An operation meant for one window needs a
// Permission written out with that window's label instead; the macro is undefined again after the
// table.
#define NX_GRANT(op) Permission{op, kAnyWindow}
// Names are compared whole and with case, so an entry covers neither a prefix nor a family of
// operations: "fs.read" does not grant "fs.readFile", which has its own entry. Order does not
// matter, and a repeated entry would change nothing. Adding a line here opens that operation to
// built-in pages in every window.
constexpr auto kGranted = std::to_array<Permission>({
    // application information
    NX_GRANT("app.getName"), NX_GRANT("app.getVersion"), NX_GRANT("app.getIdentifier"),
    NX_GRANT("app.getBundleType"), NX_GRANT("app.getFrameworkVersion"), NX_GRANT("app.supportsMultipleWindows"),
    NX_GRANT("app.registerListener"), NX_GRANT("app.removeListener"),
    // events
    NX_GRANT("event.emit"), NX_GRANT("event.emitTo"), NX_GRANT("event.listen"), NX_GRANT("event.unlisten"),
    // dialogs (the confirm dialog is deliberately absent)
    NX_GRANT("dialog.message"), NX_GRANT("dialog.open"), NX_GRANT("dialog.save"),
    // file service
    NX_GRANT("fs.copyFile"), NX_GRANT("fs.create"), NX_GRANT("fs.exists"), NX_GRANT("fs.fstat"),
    NX_GRANT("fs.ftruncate"), NX_GRANT("fs.lstat"), NX_GRANT("fs.mkdir"), NX_GRANT("fs.open"), NX_GRANT("fs.read"),
    NX_GRANT("fs.readDir"), NX_GRANT("fs.readFile"), NX_GRANT("fs.readTextFile"), NX_GRANT("fs.readTextFileLines"),
    NX_GRANT("fs.readTextFileLinesNext"), NX_GRANT("fs.remove"), NX_GRANT("fs.rename"), NX_GRANT("fs.seek"),
    NX_GRANT("fs.stat"), NX_GRANT("fs.truncate"), NX_GRANT("fs.watch"), NX_GRANT("fs.unwatch"), NX_GRANT("fs.write"),
    NX_GRANT("fs.writeFile"), NX_GRANT("fs.writeTextFile"),
    // images
    NX_GRANT("image.fromBytes"), NX_GRANT("image.fromPath"), NX_GRANT("image.new"), NX_GRANT("image.rgba"),
    NX_GRANT("image.size"),
    // menus
    NX_GRANT("menu.new"), NX_GRANT("menu.createDefault"), NX_GRANT("menu.append"), NX_GRANT("menu.prepend"),
    NX_GRANT("menu.insert"), NX_GRANT("menu.remove"), NX_GRANT("menu.removeAt"), NX_GRANT("menu.items"),
    NX_GRANT("menu.get"), NX_GRANT("menu.popup"), NX_GRANT("menu.text"), NX_GRANT("menu.setText"),
    NX_GRANT("menu.isChecked"), NX_GRANT("menu.setChecked"), NX_GRANT("menu.isEnabled"), NX_GRANT("menu.setEnabled"),
    NX_GRANT("menu.setAccelerator"), NX_GRANT("menu.setIcon"), NX_GRANT("menu.setAsAppMenu"),
    NX_GRANT("menu.setAsWindowMenu"), NX_GRANT("menu.setAsHelpMenu"), NX_GRANT("menu.setAsWindowsMenu"),
    // paths
    NX_GRANT("path.resolveDirectory"), NX_GRANT("path.resolve"), NX_GRANT("path.normalize"), NX_GRANT("path.join"),
    NX_GRANT("path.dirname"), NX_GRANT("path.basename"), NX_GRANT("path.extname"), NX_GRANT("path.isAbsolute"),
    // host resources and the link opener
    NX_GRANT("resources.close"), NX_GRANT("opener.openUrl"),
    // tray
    NX_GRANT("tray.new"), NX_GRANT("tray.getById"), NX_GRANT("tray.removeById"), NX_GRANT("tray.setIcon"),
    NX_GRANT("tray.setIconAsTemplate"), NX_GRANT("tray.setIconWithAsTemplate"), NX_GRANT("tray.setMenu"),
    NX_GRANT("tray.setShowMenuOnLeftClick"), NX_GRANT("tray.setTempDirPath"), NX_GRANT("tray.setTitle"),
    NX_GRANT("tray.setTooltip"), NX_GRANT("tray.setVisible"),
    // web views (window.create makes a window with its own web view)
    NX_GRANT("window.create"), NX_GRANT("webview.getAll"), NX_GRANT("webview.toggleDevtools"),
    NX_GRANT("webview.position"), NX_GRANT("webview.size"),
    // windows: reading state, show, focus, full screen; no hide, close or centre
    NX_GRANT("window.getAll"), NX_GRANT("window.show"), NX_GRANT("window.setFocus"),
    NX_GRANT("window.innerPosition"), NX_GRANT("window.outerPosition"), NX_GRANT("window.innerSize"),
    NX_GRANT("window.outerSize"), NX_GRANT("window.scaleFactor"), NX_GRANT("window.availableMonitors"),
    NX_GRANT("window.currentMonitor"), NX_GRANT("window.primaryMonitor"), NX_GRANT("window.monitorFromPoint"),
    NX_GRANT("window.cursorPosition"), NX_GRANT("window.title"), NX_GRANT("window.theme"),
    NX_GRANT("window.activityName"), NX_GRANT("window.sceneIdentifier"), NX_GRANT("window.isAlwaysOnTop"),
    NX_GRANT("window.isClosable"), NX_GRANT("window.isDecorated"), NX_GRANT("window.isEnabled"),
    NX_GRANT("window.isFocused"), NX_GRANT("window.isFullscreen"), NX_GRANT("window.isMaximizable"),
    NX_GRANT("window.isMaximized"), NX_GRANT("window.isMinimizable"), NX_GRANT("window.isMinimized"),
    NX_GRANT("window.isResizable"), NX_GRANT("window.isVisible"), NX_GRANT("window.setFullscreen"),
    NX_GRANT("window.toggleMaximize"),
});
#undef NX_GRANT

// is_granted never looks at these names, so adding one here permits no call.
constexpr auto kFileScopes = std::to_array<std::string_view>({"fs.scope.appLocalData", "fs.scope.appLocalDataRecursive"});

// The star is special only as the whole pattern: "*" fits any label, even an empty one, while
// "main*" would fit only a window labelled exactly "main*".
bool window_matches(std::string_view pattern, std::string_view label) { return pattern == kAnyWindow || pattern == label; }

}  // namespace

// The span points at static data, so callers may keep it for the life of the program.
std::span<const Permission> granted_operations() { return kGranted; }
std::span<const std::string_view> file_scope_names() { return kFileScopes; }

// The page test comes first, so no entry, not even one for any window, can grant a call from
// another page. For a built-in page, "window.show" finds its entry and passes, while
// "window.close" reaches the end of the table and is refused.
bool is_granted(std::string_view operation, const CallOrigin& origin) {
  if (!origin.from_builtin_page) return false;
  // Both conditions must hold for the same entry; an operation match in one and a window match in
  // another do not add up.
  return std::ranges::any_of(kGranted, [&](const Permission& p) {
    return p.operation == operation && window_matches(p.window_pattern, origin.window_label);
  });
}

// For "window.close" this gives "Command window.close not allowed by ACL".
std::string not_allowed_text(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace nx

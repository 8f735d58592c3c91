#pragma once

#include <optional>
#include <string>

namespace tileport {

// Why the name given for an output cannot be a file's, or nothing: its last part is empty (""
// or a folder's, "out/"), "." or ".." ("'out/.' names no file"), or the name of a device on
// Windows ("'aux.map' names the device AUX on Windows, whatever the suffix").
[[nodiscard]] std::optional<std::string> whyNotAFileName(const std::string& name);

// The device, in capitals, that Windows opens for the name whatever folder it is in: CON, PRN,
// AUX, NUL, COM0 to COM9, LPT0 to LPT9 (and COM and LPT with a superscript 1, 2 or 3), CONIN$ and
// CONOUT$, as the last part (after the last '/', '\' or ':') up to its first dot, trailing spaces
// cut, in any case of its letters. Refused on every system: the files are carried to Windows
// machines and to the cards they read, where such a name can be neither opened nor removed.
[[nodiscard]] std::optional<std::string> windowsDeviceOf(const std::string& name);

} // namespace tileport

#pragma once

#include "tests/support/pngPixels.hpp"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tileport {

// What the machine lacks to run ROM images in Mednafen (Mednafen, Xvfb, xdotool), or empty.
std::string missingEmulatorTools();

// Mednafen's default keys for the X pad held horizontally, as xdotool names them.
namespace xPad {
inline constexpr const char* up = "w";
inline constexpr const char* right = "d";
inline constexpr const char* down = "s";
inline constexpr const char* left = "a";
} // namespace xPad

// And for A and B: the keypad's 3 and 2.
namespace button {
inline constexpr const char* a = "KP_3";
inline constexpr const char* b = "KP_2";
} // namespace button

// One ROM image running in Mednafen on a virtual X display of its own, with its settings and
// snapshots in a fresh folder; both are ended when it goes.
class EmulatorRun {
public:
    EmulatorRun(const std::filesystem::path& image, const std::filesystem::path& home);
    ~EmulatorRun();
    EmulatorRun(const EmulatorRun&) = delete;
    EmulatorRun& operator=(const EmulatorRun&) = delete;

    // Each press holds the key for a few frames and lets go, well within the repeat delay.
    void press(const char* key, int times = 1) const;
    // Holds the key down, long enough to repeat.
    void hold(const char* key, double seconds) const;
    // Holds the key down for that many of the emulated machine's frames, stepping it one frame
    // at a time, each key change waited for until Mednafen has seen it, so that how long the
    // program sees the key held does not hang on the host's load. From then on the emulation
    // runs only the frames stepped (press and hold are for before).
    void holdFrames(const char* key, int frames);
    // F9: the emulated screen, 224 x 144 pixels, each 4-bit channel v as v * 17.
    [[nodiscard]] PngPixels snapshot();

private:
    void xdotool(const std::string& arguments) const;
    // Mednafen keeps one frame to advance: a press of the frame key that comes while that frame
    // has not run yet is lost (presses 1 ms apart advance a frame for every three or four), as
    // they were under load 30 ms apart. So each key change is waited for until Mednafen has read
    // it, and the frame it asks for runs before the next change is read.
    void seen(const std::string& change, const char* key);
    // F9 pressed, after the key changes given (xdotool's words), and held until the snapshot it
    // asks for is there: then every key change sent before it has been read. F9 stays down
    // until the next call, or letGoOfF9.
    std::filesystem::path takeSnapshot(const std::string& changesBefore = "");
    void letGoOfF9();

    std::filesystem::path home_;
    pid_t server_ = -1;
    pid_t emulator_ = -1;
    std::string display_;
    std::string window_;
    int snapshots_ = 0;
    bool stepping_ = false;
    bool f9Down_ = false;
};

} // namespace tileport

#pragma once

#include "convert/paletteColour.hpp"
#include "convert/tilePixels.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tileport {

// Where the parts of a ROM image live, whatever program it holds; docs/rom-image.md draws them.
inline constexpr std::size_t smallestImage = std::size_t{128} << 10; // what a flash cart takes
inline constexpr std::size_t largestImage = std::size_t{1} << 20;
// The program reads ROM through the linear window 0x40000-0xFFFFF, whose top shows the image's
// end: image offset o is at physical 0x100000 - size + o, and only its last 768 KiB are there.
inline constexpr std::size_t windowEnd = 0x100000;
inline constexpr std::size_t windowStart = 0x40000;
inline constexpr std::size_t programSlot = 0x1000; // the last 4 KiB: program, then the footer
inline constexpr std::size_t programEntry = 0x20;  // after the parameter block
inline constexpr std::size_t footerBytes = 16;
// The data both programs read starts with all the tiles' slots, then all the palettes.
inline constexpr std::size_t romTiles = 1024;
inline constexpr std::size_t romPalettes = 16;
inline constexpr std::size_t tileArea = romTiles * tileBytes;
inline constexpr std::size_t paletteArea = romPalettes * paletteBytes;

// The first byte of the image the program reads: the image's last 768 KiB at most.
constexpr std::size_t dataStart(std::size_t imageSize)
{
    return imageSize > windowEnd - windowStart ? imageSize - (windowEnd - windowStart) : 0;
}

constexpr std::size_t physicalAddress(std::size_t imageSize, std::size_t offset)
{
    return windowEnd - imageSize + offset;
}

// The header's ROM size code of each size an image takes, from 128 KiB up.
constexpr std::uint8_t sizeCode(std::size_t imageSize)
{
    std::uint8_t code = 0;
    for (std::size_t size = smallestImage; size < imageSize; size *= 2)
        ++code;
    return code;
}

// A little-endian word at offset.
void putImageWord(std::vector<unsigned char>& image, std::size_t offset, std::size_t value);

// The footer a console accepts: the far jump to the program, colour, the size code, the checksum.
void writeFooter(std::vector<unsigned char>& image);

} // namespace tileport

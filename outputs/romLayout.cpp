#include "outputs/romLayout.hpp"

#include <algorithm>
#include <array>

namespace tileport {

void putImageWord(std::vector<unsigned char>& image, std::size_t offset, std::size_t value)
{
    image[offset] = static_cast<unsigned char>(value & 0xFF);
    image[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void writeFooter(std::vector<unsigned char>& image)
{
    const std::size_t size = image.size();
    const std::size_t entrySegment = physicalAddress(size, size - programSlot) >> 4;
    const std::array<unsigned char, footerBytes - 2> footer{
        0xEA, programEntry & 0xFF, programEntry >> 8, static_cast<unsigned char>(entrySegment & 0xFF),
        static_cast<unsigned char>(entrySegment >> 8), // far jump to the program
        0x00,                                          // maintenance: must be 0
        0x00,                                          // publisher
        0x01,                                          // colour
        0x00, 0x00,                                    // game id and version
        sizeCode(size),
        0x00, // no save memory
        0x04, // horizontal; bus and speed as commercial images have them
        0x00, // mapper
    };
    std::copy(footer.begin(), footer.end(), image.end() - footerBytes);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < size - 2; ++i)
        sum = static_cast<std::uint16_t>(sum + image[i]);
    putImageWord(image, size - 2, sum);
}

} // namespace tileport

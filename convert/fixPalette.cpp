#include "convert/bufferConversions.hpp"
#include "convert/converters.hpp"
#include "convert/elementLoops.hpp"
#include "convert/paletteColour.hpp"
#include "convert/messages.hpp"

namespace tileport {

void convertPaletteBuffer(std::span<unsigned char> bytes)
{
    convertWords<convertPaletteColour>(bytes);
}

void fixPalette(const std::string& name, FolderCache& folders)
{
    convertFile(name, wordFileMessages, convertPaletteBuffer, folders);
}

} // namespace tileport

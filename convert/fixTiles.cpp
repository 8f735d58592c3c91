#include "convert/bufferConversions.hpp"
#include "convert/converters.hpp"
#include "convert/elementLoops.hpp"
#include "convert/tilePixels.hpp"
#include "convert/messages.hpp"

namespace tileport {

void convertTileBuffer(std::span<unsigned char> bytes)
{
    convertBytes<swapTilePixels>(bytes);
}

void fixTiles(const std::string& name, FolderCache& folders)
{
    convertFile(name, tileFileMessages, convertTileBuffer, folders);
}

} // namespace tileport

#include "convert/bufferConversions.hpp"
#include "convert/converters.hpp"
#include "convert/elementLoops.hpp"
#include "convert/mapEntry.hpp"
#include "convert/messages.hpp"

namespace tileport {

void convertMapBuffer(std::span<unsigned char> bytes)
{
    convertWords<convertMapEntry>(bytes);
}

void fixMap(const std::string& name, FolderCache& folders)
{
    convertFile(name, wordFileMessages, convertMapBuffer, folders);
}

} // namespace tileport

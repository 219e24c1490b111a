// Command names come back from preference files, shortcut tables and button pages as
// text; any text must map to a real command or to -1, and any id read as a number must
// give texts that are never null.
#include "Base/CommandNames.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    char* text = new char[size + 1];
    std::memcpy(text, data, size);
    text[size] = 0;

    int id = commandIdFromName(text);
    if (id != -1) {
        // A match must be exact and must name a searched id.
        if (std::strcmp(commandName(id), text) != 0)
            std::abort();
        if (!isCommandId(id) && !(id >= 9000 && id <= 9016))
            std::abort();
    }
    delete[] text;

    if (size >= 4) {
        int32_t raw;
        std::memcpy(&raw, data, 4);
        const char* texts[] = {commandName(raw), commandMenuLabel(raw), commandButtonLabel(raw),
                               commandDescription(raw)};
        for (const char* t : texts)
            if (!t)
                std::abort();
        if (texts[0][0] && isCommandId(raw) && commandIdFromName(texts[0]) != raw)
            std::abort();
        (void)isAllowedInUVSpace(raw);
        (void)isRepeatableCommand(raw);
    }
    return 0;
}

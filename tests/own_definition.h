#pragma once
// What a test program that starts the run time hands it as its own: a window definition of its own (a bare
// window named 窗口 of the installer window's size, without controls) and a table without handlers. Test
// programs never show the installer's window nor run its handlers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/embedded_block.h"
#include "platform/kit/kit.h"

namespace owndefinition {

// Bytes laid out as a built-in block: dimension count, byte count, the bytes.
class Block {
public:
    explicit Block(const std::string& bytes, int32_t dimensions = 1)
        : words_(3 + bytes.size() / 4, 0)  // the header, then room for the bytes (and a spare word)
    {
        words_[0] = dimensions;
        words_[1] = static_cast<int32_t>(bytes.size());
        if (!bytes.empty()) std::memcpy(&words_[2], bytes.data(), bytes.size());
    }
    const EmbeddedPayload& Payload() const { return *reinterpret_cast<const EmbeddedPayload*>(words_.data()); }

private:
    std::vector<int32_t> words_;
};

inline const EmbeddedPayload& BareWindowDefinition()
{
    static const Block block("QUELLORIN WINDOW DEFINITION 1\n"
                             "window 窗口 0 0 571 375\n"
                             "end 0\n");
    return block.Payload();
}

const HandlerBinding kNoHandlers[] = {{nullptr, nullptr}};

}  // namespace owndefinition

// The Base64 and quoted-printable decoders of the exchange files, on any
// text; the first byte picks the coder.
#include "dbengine/base64.h"
#include "dbengine/quoted_printable.h"
#include "fuzz/fuzz_support.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The copy supplies the terminating zero that the c_str() calls below rely on; the raw input
    // has none.
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // One byte more than the text keeps the buffer non-empty even for an input of one byte.
    std::vector<uint8_t> output(text.size() + 1);
    int32_t count = 0;
    if (data[0] & 1) {
        CQuotedPrintableCoder coder;
        coder.Decode(text.c_str(), output.data());
        coder.DecodeToBuffer(text.c_str(), &count);
        // Bit 1 of the first byte switches the last argument between 76 and 0, so first bytes 0 to
        // 3 reach both coders with both values.
        coder.Encode(text.data(), int32_t(text.size()), data[0] & 2 ? 76 : 0);
    } else {
        CBase64Coder coder;
        coder.Decode(text.c_str(), output.data());
        coder.DecodeToBuffer(text.c_str(), &count);
        coder.Encode(text.data(), int32_t(text.size()), data[0] & 2 ? 76 : 0);
    }
    return 0;
}

// Invariants of the text conversions (text/cp936.h), for any bytes: no crash;
// the lossless display form is valid UTF-8 that always converts back to the
// very same bytes; a strict decode, when it succeeds, converts back to the
// same bytes too; a strict encode, when it succeeds, survives the lossless
// round trip; FindSingleByte finds a character of its own or nothing.
#include "fuzz/fuzz_check.h"
#include "text/cp936.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string shown = text::Cp936ToUtf8Lossless(bytes);
    std::string back;
    FUZZ_CHECK(text::Utf8ToCp936(shown, back));
    FUZZ_CHECK(back == bytes);

    std::string utf8;
    if (text::Cp936ToUtf8(bytes, utf8)) {
        FUZZ_CHECK(text::Utf8ToCp936(utf8, back));
        FUZZ_CHECK(back == bytes);
    } else {
        FUZZ_CHECK(utf8.empty());
    }

    // The same bytes read as UTF-8 text, as the GUI hands it over.
    std::string encoded;
    if (text::Utf8ToCp936(bytes, encoded)) {
        FUZZ_CHECK(text::Utf8ToCp936(text::Cp936ToUtf8Lossless(encoded), back));
        FUZZ_CHECK(back == encoded);
    } else {
        FUZZ_CHECK(encoded.empty());
    }

    for (const char c : {'|', '\\'}) {
        std::size_t from = 0;
        std::size_t i = 0; // walks character by character up to each find
        for (;;) {
            const std::size_t at = text::FindSingleByte(bytes, c, from);
            if (at == std::string_view::npos)
                break;
            FUZZ_CHECK(at >= from && at < bytes.size() && bytes[at] == c);
            // A character of its own: the bytes before it do not end in an
            // unfinished double-byte character.
            while (i < at)
                i += text::IsLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
            FUZZ_CHECK(i == at);
            from = at + 1;
        }
    }
    return 0;
}

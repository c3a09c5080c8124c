// Image files decoded as textures are filled from them, without a device: what a whole file
// gives, and that a header announcing more texels than the file holds is refused at once
// instead of being made up from nothing.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "platform/D3DXTexture.h"

namespace {

// An 18-byte TGA header; image type 2 is uncompressed true colour, 10 run-length encoded.
std::vector<unsigned char> TgaHeader(unsigned type, unsigned width, unsigned height, unsigned bits) {
    std::vector<unsigned char> h(18, 0);
    h[2] = static_cast<unsigned char>(type);
    h[12] = static_cast<unsigned char>(width & 0xFF);
    h[13] = static_cast<unsigned char>(width >> 8);
    h[14] = static_cast<unsigned char>(height & 0xFF);
    h[15] = static_cast<unsigned char>(height >> 8);
    h[16] = static_cast<unsigned char>(bits);
    h[17] = 0x20;  // rows from the top
    return h;
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ImageFile, DecodesWholeFilesAndRefusesTexelsTheFileCannotHold) {
    // 2 x 2 texels, 24-bit BGR, rows from the top: red, green / blue, white.
    const std::vector<unsigned char> texels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
    const std::vector<unsigned char> whole = Join(TgaHeader(2, 2, 2, 24), texels);
    std::vector<unsigned char> cut = whole;
    cut.pop_back();
    // One run packet of 4 texels (0x83) of one colour, and the same header claiming 512 x 14557.
    const std::vector<unsigned char> runs = Join(TgaHeader(10, 2, 2, 24), {0x83, 10, 20, 30});
    const std::vector<unsigned char> announced = Join(TgaHeader(10, 512, 14557, 24), {0x83, 10, 20, 30});
    // A JPEG whose Huffman table counts 257 codes: the decoder would write past its table of 256
    // (the sanitized suite sees that happen when the file is not refused first).
    std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x13, 0x00, 255, 2};
    jpeg.resize(jpeg.size() + 14 + 257, 0);
    // A PNG whose first chunk announces 2 GB in a file of 40 bytes: refused before the decoder
    // allocates for it.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0x80, 0, 0, 0, 'I', 'D', 'A', 'T'};
    png.resize(40, 0);

    struct Case {
        const char* name;
        const std::vector<unsigned char>& file;
        HRESULT expected;
        std::uint32_t first_texel;  // r | g << 8 | b << 16 | a << 24, when decoded
    };
    const Case cases[] = {
        {"whole uncompressed", whole, D3D_OK, 0xFF0000FFu},
        {"uncompressed cut short by a byte", cut, D3DXERR_INVALIDDATA, 0},
        {"run-length", runs, D3D_OK, 0xFF0A141Eu},
        {"run-length announcing 7 million texels", announced, D3DXERR_INVALIDDATA, 0},
        {"JPEG Huffman table of 257 codes", jpeg, D3DXERR_INVALIDDATA, 0},
        {"PNG chunk announcing 2 GB", png, D3DXERR_INVALIDDATA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXIMAGE_INFO info = {};
        DecodedImage image;
        EXPECT_EQ(DecodeImageInMemory(c.file.data(), UINT(c.file.size()), &info, image), c.expected);
        if (c.expected != D3D_OK) {
            EXPECT_EQ(image.rgba, nullptr);
            continue;
        }
        ASSERT_NE(image.rgba, nullptr);
        EXPECT_EQ(image.width, 2u);
        EXPECT_EQ(image.height, 2u);
        const std::uint32_t first = image.rgba[0] | image.rgba[1] << 8 | image.rgba[2] << 16 |
                                    std::uint32_t(image.rgba[3]) << 24;
        EXPECT_EQ(first, c.first_texel);
    }
}

}  // namespace

/*
 * Run-time entry points of the byte-order codec. LoadValue dispatches size and order to the
 * compile-time codec::Load, and StoreValue writes the same layouts back byte for byte.
 * RamWriteValue reshapes a value for a RAM write that rearranges only addresses.
 */
#include "core/search/value_codec.h"

namespace {

template <unsigned Order>
std::uint64_t LoadOrder(const std::uint8_t* image, std::uint64_t p, unsigned size) {
    switch (size) {
        case 1:
            return codec::Load<1, Order>(image, p);
        case 2:
            return codec::Load<2, Order>(image, p);
        case 4:
            return codec::Load<4, Order>(image, p);
        case 8:
            return codec::Load<8, Order>(image, p);
        // Sizes other than 1, 2, 4 and 8 read as 0, as an unknown order does in LoadValue.
        default:
            return 0;
    }
}

// Copies the low size bytes of value, which come first on the little-endian host.
void StoreLE(std::uint8_t* p, unsigned size, std::uint64_t value) {
    std::memcpy(p, &value, size);
}

}  // namespace

std::uint64_t LoadValue(const std::uint8_t* image, std::uint64_t p, unsigned size, unsigned order) {
    switch (order) {
        case 0:
            return LoadOrder<0>(image, p, size);
        case 1:
            return LoadOrder<1>(image, p, size);
        case 2:
            return LoadOrder<2>(image, p, size);
        default:
            return 0;
    }
}

bool StoreValue(std::uint8_t* image, std::uint64_t p, unsigned size, unsigned order,
                std::uint64_t value) {
    // Refused arguments return false with the image untouched.
    if ((size != 1 && size != 2 && size != 4 && size != 8) || order > 2) {
        return false;
    }
    if (order == 2) {
        for (unsigned i = 0; i < size; ++i) {
            image[p + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
        }
    } else if (order == 1 && size == 1) {
        image[p ^ 3] = static_cast<std::uint8_t>(value);
    } else if (order == 1 && size == 2) {
        StoreLE(image + (p ^ 2), 2, value);
    } else if (order == 1 && size == 8) {
        // Mirrors codec::Load: 0x1122334455667788 puts the word 0x11223344 at p and 0x55667788 at
        // p + 4.
        StoreLE(image + p, 4, value >> 32);
        StoreLE(image + p + 4, 4, value);
    } else {
        StoreLE(image + p, size, value);
    }
    return true;
}

std::uint64_t RamWriteValue(std::uint64_t value, unsigned size, unsigned order) {
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        return value;
    }
    if (order == 2) {
        // At size 2, value 0x1234 swaps to 0x3412000000000000, and the shift by 48 leaves 0x3412.
        return __builtin_bswap64(value) >> (64 - 8 * size);
    }
    if (order == 1 && size == 8) {
        return (value << 32) | (value >> 32);
    }
    return value;
}

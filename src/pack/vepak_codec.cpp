// vepak::encode and vepak::decode: zlib's one-call compress and uncompress into a
// buffer of fixed capacity, then a copy of exactly the bytes produced.
#include <zlib.h>

#include <climits>
#include <cstring>
#include <new>

#include "log/log.h"
#include "pack/vepak.h"
#include "pack/vepak_io.h"

bool vepak::zlib_ok(int rc, const char* other)
{
    if (rc == Z_OK)
        return true;
    if (rc == Z_BUF_ERROR)
        fail("zlib returned Z_BUF_ERROR in encode!", LOG_ERROR, false);
    else if (rc == Z_MEM_ERROR)
        fail("zlib returned Z_MEM_ERROR in encode!", LOG_ERROR, false);
    else
        last_error = other;
    return false;
}

uint8_t* vepak::encode(const void* data, int32_t length, int32_t* out_length)
{
    log_message("void *vepak::encode()", LOG_TRACE, false);
    log_message("vepak::encode()", LOG_TRACE, false);
    static const uint8_t nothing = 0;
    if (data == nullptr)
        data = &nothing;
    if (length < 0) {
        fail("Unable to create buffer for compression!", LOG_ERROR, false);
        return nullptr;
    }
    // 12 + 1.2 n bytes is above zlib's own bound for every n > 5 and above what a
    // stored stream of n bytes takes (n + 11) for the small ones. Streams are held
    // in 32-bit fields: a capacity past that makes compress report Z_BUF_ERROR.
    int64_t capacity = 12 + static_cast<int64_t>(static_cast<double>(length) * 1.2);
    if (capacity > INT32_MAX)
        capacity = INT32_MAX;
    vepak_bytes buffer(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (out_length != nullptr)
        *out_length = static_cast<int32_t>(capacity);
    if (!buffer) {
        fail("Unable to create buffer for compression!", LOG_ERROR, false);
        return nullptr;
    }
    uLongf size = static_cast<uLongf>(capacity);
    int rc = compress(buffer.get(), &size, static_cast<const Bytef*>(data), static_cast<uLong>(length));
    if (!zlib_ok(rc, "zlib could not compress the data!"))
        return nullptr;
    uint8_t* result = new (std::nothrow) uint8_t[size];
    if (result == nullptr) {
        fail("Unable to create buffer for final compression!", LOG_ERROR, false);
        return nullptr;
    }
    std::memcpy(result, buffer.get(), size);
    if (out_length != nullptr)
        *out_length = static_cast<int32_t>(size);
    return result;
}

uint8_t* vepak::decode(const void* data, int32_t* out_length, int32_t length)
{
    log_message("void *vepak::decode()", LOG_TRACE, false);
    const int32_t asked = out_length != nullptr ? *out_length : 0;
    if (data == nullptr || length < 0 || asked < 0) {
        last_error = "Nothing to decode!";
        return nullptr;
    }
    const int32_t capacity = asked > 0 ? asked : VEPAK_DEFAULT_CAPACITY;
    if (out_length != nullptr)
        *out_length = capacity;
    vepak_bytes buffer(new (std::nothrow) uint8_t[static_cast<size_t>(capacity)]);
    if (!buffer) {
        fail("Unable to create buffer for decompression!", LOG_ERROR, false);
        return nullptr;
    }
    int32_t size = 0;
    if (!inflate_into(buffer.get(), capacity, data, length, &size))
        return nullptr;
    uint8_t* result = new (std::nothrow) uint8_t[size];
    if (result == nullptr) {
        fail("Unable to create buffer for final decompression!", LOG_ERROR, false);
        return nullptr;
    }
    std::memcpy(result, buffer.get(), static_cast<size_t>(size));
    if (out_length != nullptr)
        *out_length = size;
    return result;
}

bool vepak::inflate_into(uint8_t* out, int32_t capacity, const void* data, int32_t length, int32_t* size)
{
    uLongf produced = static_cast<uLongf>(capacity);
    int rc = uncompress(out, &produced, static_cast<const Bytef*>(data), static_cast<uLong>(length));
    // A corrupt or cut-short stream: the caller says what it was.
    if (!zlib_ok(rc, "zlib found a corrupt stream in decode!"))
        return false;
    *size = static_cast<int32_t>(produced);
    return true;
}

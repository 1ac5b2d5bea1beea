// Sample buffer scripts: every data type written into a buffer and read
// back, and a buffer through compression, Base64 and digests. Each function
// shows its script above it.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

ZK_FUNCTION(buffer_create)
ZK_FUNCTION(buffer_write)
ZK_FUNCTION(buffer_read)
ZK_FUNCTION(buffer_seek)
ZK_FUNCTION(buffer_delete)
ZK_FUNCTION(buffer_compress)
ZK_FUNCTION(buffer_decompress)
ZK_FUNCTION(buffer_base64_encode)
ZK_FUNCTION(buffer_base64_decode)
ZK_FUNCTION(buffer_md5)
ZK_FUNCTION(buffer_sha1)
ZK_FUNCTION(buffer_crc32)
ZK_FUNCTION(buffer_get_size)

// function buffer_every_type(type, values) {
//     var b = buffer_create(64, type, 1);
//     for (var t = 1; t <= 13; t++) buffer_write(b, t, values[t - 1]);
//     buffer_seek(b, buffer_seek_start, 0);
//     var out = [];
//     for (var t = 1; t <= 13; t++) out[t - 1] = buffer_read(b, t);
//     buffer_delete(b);
//     return out;
// }
ZK_SCRIPT(buffer_every_type) {
    zk::Value b, t, out;
    fn.line(2);
    b = fn.call(fun::buffer_create, 64, fn.arg(0), 1);
    fn.line(3);
    for (t = 1; t <= 13; t += 1) fn.call(fun::buffer_write, b, t, zk::At(fn.arg(1), (t - 1).Int()));
    fn.line(4);
    fn.call(fun::buffer_seek, b, 0, 0);
    fn.line(5);
    out = zk::NewArray();
    fn.line(6);
    for (t = 1; t <= 13; t += 1) zk::Store(out, (t - 1).Int(), fn.call(fun::buffer_read, b, t));
    fn.line(7);
    fn.call(fun::buffer_delete, b);
    fn.line(8);
    fn.ret(out);
}

// function buffer_digests(text) {
//     var b = buffer_create(0, buffer_grow, 1);
//     buffer_write(b, buffer_text, text);
//     var z = buffer_compress(b, 0, -1);
//     var back = buffer_decompress(z);
//     var decoded = buffer_base64_decode(buffer_base64_encode(back, 0, -1));
//     var n = buffer_get_size(decoded);
//     return [buffer_md5(decoded, 0, n), buffer_sha1(decoded, 0, n), buffer_crc32(decoded, 0, n)];
// }
ZK_SCRIPT(buffer_digests) {
    zk::Value b, z, back, decoded, n, out;
    fn.line(2);
    b = fn.call(fun::buffer_create, 0, 1, 1);
    fn.line(3);
    fn.call(fun::buffer_write, b, 13, fn.arg(0));
    fn.line(4);
    z = fn.call(fun::buffer_compress, b, 0, -1);
    fn.line(5);
    back = fn.call(fun::buffer_decompress, z);
    fn.line(6);
    decoded = fn.call(fun::buffer_base64_decode, fn.call(fun::buffer_base64_encode, back, 0, -1));
    fn.line(7);
    n = fn.call(fun::buffer_get_size, decoded);
    fn.line(8);
    out = zk::NewArray();
    zk::Store(out, 0, fn.call(fun::buffer_md5, decoded, 0, n));
    zk::Store(out, 1, fn.call(fun::buffer_sha1, decoded, 0, n));
    zk::Store(out, 2, fn.call(fun::buffer_crc32, decoded, 0, n));
    fn.ret(out);
}

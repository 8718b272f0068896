/*
 * libquorvel_vendor: access to the audio HAL's debug dumps for a host-side tool, and the
 * dash-padded Base64 codec that the tool speaks.
 *
 * Dash-padded Base64 is RFC 4648 Base64 (standard alphabet) with "-" as the pad character
 * in place of "=". Encoded text carries no line breaks, white space or terminating zero
 * unless a function below says otherwise.
 *
 * Every function is synchronous, keeps no state and may be called from any thread. No
 * function throws. Every buffer that the library allocates and hands out belongs to the
 * caller, who releases it with base64_cleanup().
 *
 * The parameter types are the ABI: device callers link against the mangled names.
 */

#pragma once

#define QUORVEL_EXPORT __attribute__((visibility("default")))

namespace android {

/*
 * Size rule. With encode true, returns the length of the text for |length| bytes,
 * 4 * ceil(length / 3), or 0 when that does not fit in an unsigned long (length above
 * 13835058055282163709). With encode false, returns 3 * floor(length / 4): enough room for
 * the bytes of any text of |length| characters, whether or not the length is valid.
 */
QUORVEL_EXPORT unsigned long Base64_OutputSize(bool encode, unsigned long length);

/*
 * Encodes |length| bytes of |in| into |out|, which the caller owns and sizes with
 * Base64_OutputSize(true, length). Writes exactly that many characters and no terminating
 * zero; the byte after them is left as it was. Returns the number of characters written,
 * or 0, writing nothing, when |out| is null, |length| is 0 or the text would not fit in
 * an unsigned long.
 */
QUORVEL_EXPORT unsigned long Base64_Encode(const unsigned char* in, char* out,
                                           unsigned long length);

/*
 * Decodes the |length| characters of |in| into |out|, which the caller owns and sizes with
 * Base64_OutputSize(false, length). Returns D, the number of bytes written: 3 * length / 4,
 * less one for each pad character among the last two characters. Nothing is validated: a
 * pad character elsewhere, and any character outside the alphabet, decodes as six zero
 * bits. Returns 0, writing nothing, when |out| is null or |length| is 0 or not a multiple
 * of 4; any accepted text gives at least 1.
 */
QUORVEL_EXPORT unsigned long Base64_Decode(const char* in, unsigned char* out,
                                           unsigned long length);

/*
 * Returns a new 256-entry table, indexed by a character's code as an unsigned byte, that
 * maps each alphabet character to its 6-bit value and every other code to 0. The caller
 * owns it and releases it with base64_cleanup(). Returns null when memory runs out.
 */
QUORVEL_EXPORT char* build_decoding_table();

/*
 * Releases a buffer that this library handed out. Null is accepted and ignored.
 */
QUORVEL_EXPORT void base64_cleanup(char* buffer);

}  // namespace android

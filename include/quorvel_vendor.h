// SPDX-License-Identifier: Apache-2.0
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

#include <utils/String8.h>

#define QUORVEL_EXPORT __attribute__((visibility("default")))

namespace android {

namespace quorvel {

// The type of every length, size and offset that the exports take and return: unsigned long,
// fixed by the ABI, not chosen for style. It mangles as "m" on every data model, so the
// exported names are the same on 32- and 64-bit ABIs; it has 64 bits on LP64 ABIs and 32 on
// ILP32 ones.
using Size = unsigned long;  // NOLINT(google-runtime-int): the ABI's type

}  // namespace quorvel

/*
 * Size rule. With encode true, returns the length of the text for |length| bytes,
 * 4 * ceil(length / 3), or 0 when that does not fit in an unsigned long (length above
 * ULONG_MAX / 4 * 3: 3221225469 on 32-bit ABIs, 13835058055282163709 on 64-bit ones). With
 * encode false, returns 3 * floor(length / 4): enough room for the bytes of any text of
 * |length| characters, whether or not the length is valid.
 */
QUORVEL_EXPORT quorvel::Size Base64_OutputSize(bool encode, quorvel::Size length);

/*
 * Encodes |length| bytes of |in| into |out|, which the caller owns and sizes with
 * Base64_OutputSize(true, length). Writes exactly that many characters and no terminating
 * zero; the byte after them is left as it was. Returns the number of characters written,
 * or 0, writing nothing, when |out| is null, |length| is 0 or the text would not fit in
 * an unsigned long.
 */
QUORVEL_EXPORT quorvel::Size Base64_Encode(const unsigned char* in, char* out,
                                           quorvel::Size length);

/*
 * Decodes the |length| characters of |in| into |out|, which the caller owns and sizes with
 * Base64_OutputSize(false, length). Returns D, the number of bytes written: 3 * length / 4,
 * less one for each pad character among the last two characters. Nothing is validated: a
 * pad character elsewhere, and any character outside the alphabet, decodes as six zero
 * bits. Returns 0, writing nothing, when |out| is null or |length| is 0 or not a multiple
 * of 4; any accepted text gives at least 1.
 */
QUORVEL_EXPORT quorvel::Size Base64_Decode(const char* in, unsigned char* out,
                                           quorvel::Size length);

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

/*
 * Returns the text of |inputLength| bytes of |data| as a new String8, which the caller
 * owns. Returns the empty text when |data| is null, |inputLength| is 0, the text would not
 * fit in an unsigned long, or memory runs out.
 */
QUORVEL_EXPORT String8 base64Encode(const unsigned char* data, quorvel::Size inputLength);

/*
 * Decodes |text| into a new buffer of Base64_OutputSize(false, length) + 1 bytes and
 * stores the number of decoded bytes, D, in *|outLen|. The caller owns the buffer and
 * releases it with base64_cleanup(); its first D bytes are the decoded ones and 1 to 3 zero
 * bytes follow. For the empty text, returns null and leaves *|outLen| alone; otherwise
 * *|outLen| must be writable. Returns null with *|outLen| = 0 when the length is not a
 * multiple of 4 (logged) or memory runs out.
 */
QUORVEL_EXPORT unsigned char* base64Decode(String8 text, quorvel::Size* outLen);

/*
 * Decodes a tool record from |text|. With |len| of 1 or more the record must be exactly
 * 4 + |len| bytes: a status byte, three bytes that are not examined, and the payload, which
 * is copied to |out| (room for |len| bytes); the result is the status byte, 0 to 255. Any
 * other record gives 0 and leaves |out| alone. With |len| 0 the record is a decimal number
 * as atoi() reads it (white space, a sign, digits), saturated to the int range; |out| is
 * not touched and may be null. The empty text gives 0. A result of 0 does not tell a
 * rejected record from a value of 0; only the log does.
 */
QUORVEL_EXPORT int Quorvel_GetDecodedData(String8 text, quorvel::Size len, void* out);

/*
 * The dump-file service works on the entries of the audio HAL's dump directory,
 * "/data/vendor/audiohal/audio_dump/". A file name is one entry's name as the list gives
 * it: a single path component, never null, "", "." or "..", and without "/". Other names
 * are refused (and logged) without touching the file system.
 */

/*
 * Returns the dump list text, which the caller owns: for each entry of the dump directory
 * in name order (byte order), its name and its size in decimal, all joined by ",", as in
 * "a.pcm,512,b.pcm,10". Symbolic links show the size of their target; entries that cannot
 * be queried are logged and left out. Returns the empty text when the directory is missing,
 * unreadable or holds no entry, or when memory runs out: never a partial list.
 */
QUORVEL_EXPORT String8 getAudioHalDumpFileList();

/*
 * Reads up to |readSize| bytes of the dump file |fileName| from |offset| on, and stores
 * in *|outData| a new buffer holding their dash-padded Base64 text followed by a zero byte.
 * The caller owns the buffer and releases it with base64_cleanup(). Returns the number of
 * characters in the text, 4 * ceil(n / 3) for the n bytes read.
 *
 * Returns 0 with *|outData| null when no text is handed out: a refused name, a file that
 * cannot be opened, an offset at or past its end (or that cannot be sought to), an empty
 * file, or memory running out. With |readSize| 0 it returns 0 and leaves *|outData| as it
 * was. |fileName| is not modified; |outData| must be a valid location.
 */
QUORVEL_EXPORT quorvel::Size readAudioHalDumpFileContent(char* fileName, unsigned char** outData,
                                                         quorvel::Size offset,
                                                         quorvel::Size readSize);

/*
 * Deletes the dump file |fileName|, or an empty subdirectory of that name. Returns 1 on
 * every path; whether the entry went, and the error number if not, shows only in the log.
 */
QUORVEL_EXPORT int delAudioHalDumpFile(const char* fileName);

}  // namespace android

// The fake data centres' AES-256-IGE as a Node addon, for transfers of many megabytes:
// the chaining of aes.mjs over the processor's AES instructions. `supported` is false on a
// processor without them, and the fake keeps to aes.mjs.
#include <immintrin.h>
#include <node_api.h>
#include <stdbool.h>
#include <string.h>

enum { BLOCK = 16, ROUNDS = 14 };

#define AES_TARGET __attribute__((target("aes,sse2")))

// One step of the AES-256 key schedule: `assist` carries the substituted (and, on even
// steps, rotated and round-constant) word in the lane the step reads.
AES_TARGET static __m128i schedule_step(__m128i key, __m128i assist) {
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
  return _mm_xor_si128(key, assist);
}

#define EVEN_STEP(i, rcon)                                                                              \
  keys[i] = schedule_step(keys[i - 2], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(keys[i - 1], rcon), 0xff))
#define ODD_STEP(i) \
  keys[i] = schedule_step(keys[i - 2], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(keys[i - 1], 0), 0xaa))

AES_TARGET static void expand_key(const unsigned char* key, __m128i keys[ROUNDS + 1]) {
  keys[0] = _mm_loadu_si128((const __m128i*)key);
  keys[1] = _mm_loadu_si128((const __m128i*)(key + BLOCK));
  EVEN_STEP(2, 0x01); ODD_STEP(3); EVEN_STEP(4, 0x02); ODD_STEP(5); EVEN_STEP(6, 0x04); ODD_STEP(7);
  EVEN_STEP(8, 0x08); ODD_STEP(9); EVEN_STEP(10, 0x10); ODD_STEP(11); EVEN_STEP(12, 0x20); ODD_STEP(13);
  EVEN_STEP(14, 0x40);
}

// Encrypting, the mask before the cipher is the previous cipher block and the one after it
// the previous plain block; decrypting, the other way round. Decryption runs the equivalent
// inverse cipher: the schedule reversed, its inner round keys through InvMixColumns.
AES_TARGET static void chain(const unsigned char* in, unsigned char* out, size_t length, const unsigned char* key,
                             const unsigned char* iv, bool encrypt) {
  __m128i keys[ROUNDS + 1], round_keys[ROUNDS + 1];
  expand_key(key, keys);
  for (int r = 0; r <= ROUNDS; r++)
    round_keys[r] = encrypt ? keys[r] : r == 0 || r == ROUNDS ? keys[ROUNDS - r] : _mm_aesimc_si128(keys[ROUNDS - r]);
  __m128i before = _mm_loadu_si128((const __m128i*)(iv + (encrypt ? 0 : BLOCK)));
  __m128i after = _mm_loadu_si128((const __m128i*)(iv + (encrypt ? BLOCK : 0)));
  for (size_t at = 0; at < length; at += BLOCK) {
    const __m128i block = _mm_loadu_si128((const __m128i*)(in + at));
    __m128i state = _mm_xor_si128(_mm_xor_si128(block, before), round_keys[0]);
    if (encrypt) {
      for (int r = 1; r < ROUNDS; r++) state = _mm_aesenc_si128(state, round_keys[r]);
      state = _mm_aesenclast_si128(state, round_keys[ROUNDS]);
    } else {
      for (int r = 1; r < ROUNDS; r++) state = _mm_aesdec_si128(state, round_keys[r]);
      state = _mm_aesdeclast_si128(state, round_keys[ROUNDS]);
    }
    state = _mm_xor_si128(state, after);
    _mm_storeu_si128((__m128i*)(out + at), state);
    after = block;
    before = state;
  }
}

static bool bytes_of(napi_env env, napi_value value, void** data, size_t* length) {
  bool is_buffer = false;
  return napi_is_buffer(env, value, &is_buffer) == napi_ok && is_buffer &&
         napi_get_buffer_info(env, value, data, length) == napi_ok;
}

static napi_value ige(napi_env env, napi_callback_info info, bool encrypt) {
  size_t argc = 3;
  napi_value argv[3], result;
  void *data, *key, *iv, *out;
  size_t length, key_length, iv_length;
  if (napi_get_cb_info(env, info, &argc, argv, NULL, NULL) != napi_ok || argc != 3 ||
      !bytes_of(env, argv[0], &data, &length) || !bytes_of(env, argv[1], &key, &key_length) ||
      !bytes_of(env, argv[2], &iv, &iv_length) || key_length != 32 || iv_length != 32 || length % BLOCK != 0) {
    napi_throw_error(env, NULL, "AES-IGE needs a 32-byte key and IV and whole blocks");
    return NULL;
  }
  if (napi_create_buffer(env, length, &out, &result) != napi_ok) return NULL;
  chain(data, out, length, key, iv, encrypt);
  return result;
}

static napi_value encrypt(napi_env env, napi_callback_info info) { return ige(env, info, true); }
static napi_value decrypt(napi_env env, napi_callback_info info) { return ige(env, info, false); }

static napi_value init(napi_env env, napi_value exports) {
  napi_value supported;
  napi_get_boolean(env, __builtin_cpu_supports("aes"), &supported);
  const napi_property_descriptor members[] = {
      {"supported", NULL, NULL, NULL, NULL, supported, napi_enumerable, NULL},
      {"igeEncrypt", NULL, encrypt, NULL, NULL, NULL, napi_default, NULL},
      {"igeDecrypt", NULL, decrypt, NULL, NULL, NULL, napi_default, NULL},
  };
  napi_define_properties(env, exports, 3, members);
  return exports;
}

NAPI_MODULE(NODE_GYP_MODULE_NAME, init)

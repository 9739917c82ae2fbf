/*
 * A flat C interface to a resident GGUF language model, kept apart from the
 * language-model library's own types behind an opaque handle.
 *
 * Conventions: strings are NUL-terminated UTF-8; integers are 32-bit signed;
 * functions returning int32_t return 1 on success and 0 on failure. On
 * failure a message is written into `err` (truncated to err_len - 1 bytes and
 * always NUL-terminated) when `err` is present and err_len > 0; nothing is
 * written otherwise. The caller owns every buffer.
 *
 * Threads: the library backend is initialised once per process by the first
 * tol_llama_engine_create. A handle holds no lock: one handle must not be
 * used from two threads at the same time. No C++ exception leaves these
 * functions.
 */
#ifndef TOL_LLAMA_ENGINE_H
#define TOL_LLAMA_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tol_llama_engine tol_llama_engine;

/* One piece of a prompt. The special-token text of a piece (chat markers such
 * as "<|im_end|>") becomes control tokens only when parse_special is
 * non-zero; otherwise it is ordinary text. Text from outside the program (a
 * transcript) must go in pieces with parse_special 0, so that it cannot end
 * or restructure the prompt. */
typedef struct tol_llama_prompt_part {
  const char* text;
  int32_t parse_special;
} tol_llama_prompt_part;

/* A new handle with nothing loaded; released with tol_llama_engine_destroy.
 * Absent only when memory runs out. */
tol_llama_engine* tol_llama_engine_create(void);

/* Loads the GGUF model at model_path with a context of n_ctx tokens (also the
 * batch size; micro-batches of at most 512), all layers on the GPU when
 * use_gpu is non-zero, and n_threads threads; generation is greedy. A load
 * with the settings already loaded does nothing. Any other load first
 * releases the loaded model, so a failed load leaves nothing loaded.
 * Messages: "invalid arguments" (engine or model_path absent, n_ctx or
 * n_threads below 1), "failed to load model/context". */
int32_t tol_llama_engine_load(tol_llama_engine* engine, const char* model_path, int32_t use_gpu, int32_t n_ctx,
                              int32_t n_threads, char* err, int32_t err_len);

/* Sets how many threads the completions that follow compute with; the load's
 * settings stay as they were loaded, so a load with them still does nothing
 * (and leaves this count in place). Result 0 when engine is absent, nothing is
 * loaded or n_threads is below 1. */
int32_t tol_llama_engine_set_threads(tol_llama_engine* engine, int32_t n_threads);

/* Generates at most n_predict tokens after the prompt, whose special-token
 * text is parsed, and writes the text (without the end token, truncated to
 * out_len - 1 bytes, NUL-terminated) into out. Every call starts from a
 * cleared memory. Messages: "engine not loaded", "invalid arguments" (out
 * absent or out_len below 1), "prompt too long for context",
 * "llama_decode failed on prompt", "llama_decode failed during generation",
 * "empty output" (also when n_predict is 0 or less). */
int32_t tol_llama_engine_complete(tol_llama_engine* engine, const char* prompt, int32_t n_predict, char* out,
                                  int32_t out_len, char* err, int32_t err_len);

/* As tol_llama_engine_complete, for a prompt given as n_parts pieces, each
 * tokenized on its own terms (see tol_llama_prompt_part). "engine not loaded"
 * also when parts is absent, n_parts is below 1 or a piece's text is absent. */
int32_t tol_llama_engine_complete_parts(tol_llama_engine* engine, const tol_llama_prompt_part* parts,
                                        int32_t n_parts, int32_t n_predict, char* out, int32_t out_len, char* err,
                                        int32_t err_len);

/* Releases the handle and its model. An absent handle is ignored. */
void tol_llama_engine_destroy(tol_llama_engine* engine);

#ifdef __cplusplus
}
#endif

#endif /* TOL_LLAMA_ENGINE_H */

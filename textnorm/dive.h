/*
 * The text-normalization library's C interface: written text to its spoken
 * form ("$5" becomes "five dollars") and spoken text to its written form, in
 * English, German, Spanish, French, Hindi, Japanese and Chinese.
 *
 * Conventions shared by every function:
 *  - Text arguments are NUL-terminated UTF-8, read during the call only. A
 *    NULL text, a text that is not valid UTF-8, or a text longer than
 *    1 MiB (1048576 bytes before its NUL) is refused: the function returns
 *    NULL, or 0, or does nothing, at once. A function taking two texts
 *    checks both before doing any work.
 *  - Every returned string is new, NUL-terminated UTF-8, owned by the caller
 *    until passed to dive_free_string exactly once; do not change its length.
 *    A result that would hold a NUL byte is returned as NULL.
 *  - Flags are int, any non-zero value meaning true.
 *  - Nothing reports an error otherwise: a text that nothing understands comes
 *    back as the function describes. No C++ exception and no abort leaves
 *    these functions: an internal failure (out of memory, damaged stored
 *    grammars) gives NULL, or 0, or nothing.
 *
 * Threads: every function may be called from any thread, with any number of
 * calls at once. The library creates no threads. Stored grammars are loaded
 * once per process on first use (the first call for a language pays for it);
 * the custom-rule list is shared by the whole process behind a
 * reader-writer lock.
 */
#ifndef TEXTNORM_DIVE_H
#define TEXTNORM_DIVE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Grammar route: written to spoken with the stored grammars ---- */

/* The spoken form of text in the language lang, which must be exactly one of
 * "en", "de", "es", "fr", "hi", "ja", "zh" (case-sensitive); any other code
 * gives NULL. A text the language's grammars cannot read comes back as an
 * equal new string; an empty text gives a new empty string. A text of
 * several sentences is read sentence by sentence, each as if it stood alone
 * (a sentence longer than 2048 bytes in pieces cut at white space), with the
 * text's own white space kept between them. */
char* dive_tn_fst(const char* text, const char* lang);

/* ---- Code route: written to spoken, English ---- */

/* The spoken form of one English expression, trimmed; text that no tagger
 * understands comes back trimmed. */
char* dive_tn_normalize(const char* text);

/* As dive_tn_normalize in the language lang ("en", "de", "es", "fr", "hi",
 * "ja", "zh"); any other code is served in English. */
char* dive_tn_normalize_lang(const char* text, const char* lang);

/* The spoken form of an English sentence: every span of up to 16 words that
 * a tagger understands is replaced, longest first. A sentence's closing mark
 * and a word's closing comma, semicolon or colon stay as written. A text of
 * several sentences is read sentence by sentence as dive_tn_fst reads it,
 * joined by single spaces. */
char* dive_tn_normalize_sentence(const char* text);

/* As dive_tn_normalize_sentence in the language lang (other codes: English). */
char* dive_tn_normalize_sentence_lang(const char* text, const char* lang);

/* As dive_tn_normalize_sentence with spans of up to max_span words; 0 counts
 * as 1. */
char* dive_tn_normalize_sentence_with_max_span(const char* text, unsigned int max_span);

/* As dive_tn_normalize_sentence_lang with spans of up to max_span words; 0
 * counts as 1. */
char* dive_tn_normalize_sentence_with_max_span_lang(const char* text, const char* lang, unsigned int max_span);

/* ---- Code route: spoken to written, English ---- */

/* The written form of one spoken English expression, custom rules first. */
char* dive_normalize(const char* text);

/* As dive_normalize, reading number words as digit groups ("one twenty five"
 * 125) when digit_by_digit is non-zero, and leaving the lone word "second" as
 * it is (not "2nd") when keep_second is non-zero. */
char* dive_normalize_with_options(const char* text, int digit_by_digit, int keep_second);

/* The written form of a spoken English sentence: spans of up to 16 words. */
char* dive_normalize_sentence(const char* text);

/* As dive_normalize_sentence with the options of dive_normalize_with_options
 * and spans of up to max_span words; 0 counts as 16. */
char* dive_normalize_sentence_with_options(const char* text, int digit_by_digit, unsigned int max_span,
                                           int keep_second);

/* ---- Custom spoken-to-written rules (process-wide) ---- */

/* Adds the rule spoken -> written, replacing a rule with the same spoken
 * form. Does nothing when either text is refused. */
void dive_add_rule(const char* spoken, const char* written);

/* Removes the rules for spoken: 1 when at least one was removed, else 0 (also
 * when spoken is refused). */
int dive_remove_rule(const char* spoken);

/* Removes every rule. */
void dive_clear_rules(void);

/* The number of rules. */
size_t dive_rule_count(void);

/* ---- Memory and version ---- */

/* Releases a string returned by any function above; NULL is ignored. */
void dive_free_string(char* s);

/* The library's version, "0.3.0": a static string, the same pointer on every
 * call, never passed to dive_free_string. */
const char* dive_version(void);

#ifdef __cplusplus
}
#endif

#endif /* TEXTNORM_DIVE_H */

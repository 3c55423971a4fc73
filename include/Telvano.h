/* libTelvano: reader of motorsport data-logger session files.
 * Plain C interface; usable from C and C++. */
#ifndef TELVANO_H
#define TELVANO_H

#if defined(__GNUC__)
#define TELVANO_API __attribute__((visibility("default")))
#else
#define TELVANO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Build stamp of the library. */
TELVANO_API const char* get_library_date(void);
TELVANO_API const char* get_library_time(void);

#ifdef __cplusplus
}
#endif

#endif /* TELVANO_H */

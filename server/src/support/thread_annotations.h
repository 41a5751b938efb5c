#pragma once

// Clang's thread-safety attributes, which `make lint` checks with
// -Wthread-safety: a member marked GUARDED_BY(mu_) may be read or written
// only with mu_ held, a function marked REQUIRES(mu_) only be called with it
// held, one marked EXCLUDES(mu_) only without it. Other compilers see
// nothing.

#if defined(__clang__)
#define LUMAKOR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define LUMAKOR_THREAD_ANNOTATION(x)
#endif

// A class that is a lock (or another capability a thread can hold).
#define CAPABILITY(name) LUMAKOR_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY LUMAKOR_THREAD_ANNOTATION(scoped_lockable)

// Data that may be touched only with the lock held.
#define GUARDED_BY(x) LUMAKOR_THREAD_ANNOTATION(guarded_by(x))
// A pointer whose target may be touched only with the lock held.
#define PT_GUARDED_BY(x) LUMAKOR_THREAD_ANNOTATION(pt_guarded_by(x))

// The caller must hold the lock, and still holds it afterwards.
#define REQUIRES(...) LUMAKOR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The caller must not hold the lock: the function takes it itself.
#define EXCLUDES(...) LUMAKOR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// The function takes the lock and returns holding it, or releases it.
#define ACQUIRE(...) LUMAKOR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) LUMAKOR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) LUMAKOR_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))

// The function checks at run time that the capability is held, and the
// analysis takes that as given after the call.
#define ASSERT_CAPABILITY(x) LUMAKOR_THREAD_ANNOTATION(assert_capability(x))

// The function returns a reference to the lock named.
#define RETURN_CAPABILITY(x) LUMAKOR_THREAD_ANNOTATION(lock_returned(x))

// Turns the analysis off for one function; say beside it why it is safe.
#define NO_THREAD_SAFETY_ANALYSIS LUMAKOR_THREAD_ANNOTATION(no_thread_safety_analysis)

// Wine's math.h plus what UCRT adds: the long double functions (long
// double is double in this ABI) and, for C++, the classification functions
// as overloads rather than macros, which the STL's <cmath> names.
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif
// These come from the runtime DLL, and erfcl, fmal and nanl below forward to them, so they are
// declared before those wrappers.
_ACRTIMP double __cdecl erfc(double);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP double __cdecl nan(const char*);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP float __cdecl nanf(const char*);
// y is rounded to float first, and then nextafterf steps x one float toward it; if y rounds to x
// itself, x comes back unchanged.
static inline float __cdecl nexttowardf(float x, long double y) { return nextafterf(x, (float)y); }
// Float and double arithmetic is taken to run at each type's own width, so each evaluation type is
// the type itself.
typedef float float_t;
typedef double double_t;
// Each long double form casts to double and calls the double function; nothing is lost, because in
// this ABI long double and double share one 64-bit format.
static inline long double __cdecl acosl(long double x) { return acos((double)x); }
static inline long double __cdecl asinl(long double x) { return asin((double)x); }
static inline long double __cdecl atanl(long double x) { return atan((double)x); }
static inline long double __cdecl ceill(long double x) { return ceil((double)x); }
static inline long double __cdecl cosl(long double x) { return cos((double)x); }
static inline long double __cdecl coshl(long double x) { return cosh((double)x); }
static inline long double __cdecl expl(long double x) { return exp((double)x); }
static inline long double __cdecl fabsl(long double x) { return fabs((double)x); }
static inline long double __cdecl floorl(long double x) { return floor((double)x); }
static inline long double __cdecl logl(long double x) { return log((double)x); }
static inline long double __cdecl log10l(long double x) { return log10((double)x); }
static inline long double __cdecl sinl(long double x) { return sin((double)x); }
static inline long double __cdecl sinhl(long double x) { return sinh((double)x); }
static inline long double __cdecl sqrtl(long double x) { return sqrt((double)x); }
static inline long double __cdecl tanl(long double x) { return tan((double)x); }
static inline long double __cdecl tanhl(long double x) { return tanh((double)x); }
static inline long double __cdecl acoshl(long double x) { return acosh((double)x); }
static inline long double __cdecl asinhl(long double x) { return asinh((double)x); }
static inline long double __cdecl atanhl(long double x) { return atanh((double)x); }
static inline long double __cdecl cbrtl(long double x) { return cbrt((double)x); }
static inline long double __cdecl erfl(long double x) { return erf((double)x); }
static inline long double __cdecl erfcl(long double x) { return erfc((double)x); }
static inline long double __cdecl exp2l(long double x) { return exp2((double)x); }
static inline long double __cdecl expm1l(long double x) { return expm1((double)x); }
static inline long double __cdecl lgammal(long double x) { return lgamma((double)x); }
static inline long double __cdecl log1pl(long double x) { return log1p((double)x); }
static inline long double __cdecl log2l(long double x) { return log2((double)x); }
static inline long double __cdecl logbl(long double x) { return logb((double)x); }
static inline long double __cdecl nearbyintl(long double x) { return nearbyint((double)x); }
static inline long double __cdecl rintl(long double x) { return rint((double)x); }
static inline long double __cdecl roundl(long double x) { return round((double)x); }
static inline long double __cdecl tgammal(long double x) { return tgamma((double)x); }
static inline long double __cdecl truncl(long double x) { return trunc((double)x); }
// Both arguments are cast the same way and keep their order, so the first argument still reaches
// atan2 first.
static inline long double __cdecl atan2l(long double x, long double y) { return atan2((double)x, (double)y); }
static inline long double __cdecl fmodl(long double x, long double y) { return fmod((double)x, (double)y); }
static inline long double __cdecl powl(long double x, long double y) { return pow((double)x, (double)y); }
static inline long double __cdecl copysignl(long double x, long double y) { return copysign((double)x, (double)y); }
static inline long double __cdecl fdiml(long double x, long double y) { return fdim((double)x, (double)y); }
static inline long double __cdecl fmaxl(long double x, long double y) { return fmax((double)x, (double)y); }
static inline long double __cdecl fminl(long double x, long double y) { return fmin((double)x, (double)y); }
static inline long double __cdecl hypotl(long double x, long double y) { return hypot((double)x, (double)y); }
static inline long double __cdecl nextafterl(long double x, long double y) { return nextafter((double)x, (double)y); }
static inline long double __cdecl remainderl(long double x, long double y) { return remainder((double)x, (double)y); }
static inline long double __cdecl fmal(long double x, long double y, long double z) { return fma((double)x, (double)y, (double)z); }
// The exponent pointer passes straight through, and only the fraction is widened back on return.
static inline long double __cdecl frexpl(long double x, int* e) { return frexp((double)x, e); }
static inline long double __cdecl ldexpl(long double x, int e) { return ldexp((double)x, e); }
// modf needs a double* for the integral part, so a local double receives it and is then widened
// into *i; for 2.75 this gives r = 0.75 and *i = 2.0.
static inline long double __cdecl modfl(long double x, long double* i) { double d; long double r = modf((double)x, &d); *i = d; return r; }
// Integer results return unchanged, and lrintl and llrintl round in the current rounding mode, as
// lrint and llrint do.
static inline int __cdecl ilogbl(long double x) { return ilogb((double)x); }
static inline long __cdecl lrintl(long double x) { return lrint((double)x); }
static inline long long __cdecl llrintl(long double x) { return llrint((double)x); }
static inline long __cdecl lroundl(long double x) { return lround((double)x); }
static inline long long __cdecl llroundl(long double x) { return llround((double)x); }
// The tag string goes to nan unchanged, so nanl and nan give the same bits.
static inline long double __cdecl nanl(const char* tag) { return nan(tag); }
// With both types the same width, stepping toward a long double is the same as nextafter on
// doubles.
static inline long double __cdecl nexttowardl(long double x, long double y) { return nextafter((double)x, (double)y); }
// The quotient's low bits are written through q by remquo itself.
static inline long double __cdecl remquol(long double x, long double y, int* q) { return remquo((double)x, (double)y, q); }
static inline long double __cdecl scalbnl(long double x, int n) { return scalbn((double)x, n); }
// The long exponent is 32 bits in this ABI, the same width as int, and goes to scalbln unchanged.
static inline long double __cdecl scalblnl(long double x, long n) { return scalbln((double)x, n); }
#ifdef __cplusplus
}

#undef fpclassify
#undef signbit
#undef isinf
#undef isnan
#undef isnormal
#undef isfinite
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered

extern "C++" {
// _dclass gives the FP_ category of a double; the float overload uses _fdclass instead, because
// widening changes the answer: 1e-40f is subnormal as a float but normal once converted to double.
inline int fpclassify(double x) noexcept { return _dclass(x); }
inline int fpclassify(float x) noexcept { return _fdclass(x); }
// The cast loses nothing, so a long double is classified exactly as the equal double.
inline int fpclassify(long double x) noexcept { return _dclass((double)x); }
// _dsign is nonzero whenever the sign bit is set, so signbit(-0.0) is true even though -0.0 < 0 is
// false, and a NaN with its sign bit set also reports true.
inline bool signbit(double x) noexcept { return _dsign(x) != 0; }
inline bool signbit(float x) noexcept { return _fdsign(x) != 0; }
inline bool signbit(long double x) noexcept { return _dsign((double)x) != 0; }
// These templates rest on the fpclassify overloads, so T has to be float, double or long double:
// an int would match all three overloads equally and not compile.
template <class T> inline bool isinf(T x) noexcept { return fpclassify(x) == FP_INFINITE; }
template <class T> inline bool isnan(T x) noexcept { return fpclassify(x) == FP_NAN; }
template <class T> inline bool isnormal(T x) noexcept { return fpclassify(x) == FP_NORMAL; }
// This relies on the finite categories (zero, subnormal, normal) having codes no greater than zero
// and on FP_INFINITE and FP_NAN being positive, as in the runtime's numbering.
template <class T> inline bool isfinite(T x) noexcept { return fpclassify(x) <= 0; }
// True when either argument is NaN, whatever the other holds.
template <class T, class U> inline bool isunordered(T x, U y) noexcept { return isnan(x) || isnan(y); }
// Mixed types compare after the usual conversions, so isgreater(1.5f, 1.0) widens the float and
// gives true.
template <class T, class U> inline bool isgreater(T x, U y) noexcept { return !isunordered(x, y) && x > y; }
template <class T, class U> inline bool isgreaterequal(T x, U y) noexcept { return !isunordered(x, y) && x >= y; }
template <class T, class U> inline bool isless(T x, U y) noexcept { return !isunordered(x, y) && x < y; }
template <class T, class U> inline bool islessequal(T x, U y) noexcept { return !isunordered(x, y) && x <= y; }
// The unordered test matters most here: with a NaN, x != y alone would be true, but
// islessgreater(NAN, 1.0) returns false.
template <class T, class U> inline bool islessgreater(T x, U y) noexcept { return !isunordered(x, y) && x != y; }
}
#endif

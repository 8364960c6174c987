#include "microsoft_float.h"

namespace {

// An unsigned integer of fixed width, enough for every step below: values
// reach 2^192 (a mantissa of 58 bits scaled by 10^40, or 2^185 scaled by 10).
constexpr int kLimbs = 8;
struct Wide {
  std::uint32_t limb[kLimbs];  // least significant first
  int used;                    // limbs up to the highest that is not 0
};

Wide wideOf(std::uint64_t value) {
  Wide w{};
  w.limb[0] = static_cast<std::uint32_t>(value);
  w.limb[1] = static_cast<std::uint32_t>(value >> 32);
  w.used = w.limb[1] != 0 ? 2 : w.limb[0] != 0 ? 1 : 0;
  return w;
}

void trim(Wide* w) {
  while (w->used > 0 && w->limb[w->used - 1] == 0) --w->used;
}

void multiply(Wide* w, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (int k = 0; k < w->used; ++k) {
    const std::uint64_t product = std::uint64_t{w->limb[k]} * factor + carry;
    w->limb[k] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0 && w->used < kLimbs) w->limb[w->used++] = static_cast<std::uint32_t>(carry);
}

void shiftLeft(Wide* w, int bits) {
  const int limbs = bits / 32;
  bits %= 32;
  if (limbs > 0) {
    for (int k = kLimbs - 1; k >= 0; --k) w->limb[k] = k >= limbs ? w->limb[k - limbs] : 0;
    w->used = w->used + limbs < kLimbs ? w->used + limbs : kLimbs;
  }
  if (bits > 0) {
    const int top = w->used < kLimbs ? w->used : kLimbs - 1;  // the limb that takes the carry
    for (int k = top; k > 0; --k) {
      w->limb[k] = w->limb[k] << bits | w->limb[k - 1] >> (32 - bits);
    }
    w->limb[0] <<= bits;
    if (w->used < kLimbs) ++w->used;
  }
  trim(w);
}

Wide sum(const Wide& a, const Wide& b) {
  Wide w{};
  const int used = a.used > b.used ? a.used : b.used;
  std::uint64_t carry = 0;
  for (int k = 0; k < used; ++k) {
    const std::uint64_t s = std::uint64_t{a.limb[k]} + b.limb[k] + carry;
    w.limb[k] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  w.used = used;
  if (carry != 0 && used < kLimbs) w.limb[w.used++] = static_cast<std::uint32_t>(carry);
  return w;
}

// a - b, for a >= b.
void subtract(Wide* a, const Wide& b) {
  std::uint64_t borrow = 0;
  for (int k = 0; k < a->used; ++k) {
    const std::uint64_t d = std::uint64_t{a->limb[k]} - b.limb[k] - borrow;
    a->limb[k] = static_cast<std::uint32_t>(d);
    borrow = d >> 63;
  }
  trim(a);
}

int compare(const Wide& a, const Wide& b) {
  if (a.used != b.used) return a.used < b.used ? -1 : 1;
  for (int k = a.used - 1; k >= 0; --k) {
    if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
  }
  return 0;
}

// The fewest decimal digits that lie strictly between the value's rounding
// neighbours, so that they read back as it whichever way a tie rounds
// (Steele and White's free-format digits, in exact integers). The value is
// 0.d1 d2 ... times 10^*point. Returns the count of digits.
int shortestDigits(std::uint64_t mantissa, int bits, int exponent, char* digits, int* point) {
  // value = mantissa × 2^e, the mantissa normalized to `bits` bits.
  const int e = exponent - 128 - bits;
  // The gap to the neighbour below is half the gap above when the mantissa is
  // the smallest of its exponent (but for the smallest exponent).
  const bool unevenGaps = mantissa == std::uint64_t{1} << (bits - 1) && exponent > 1;
  Wide r = wideOf(mantissa), s = wideOf(1), above = wideOf(1), below = wideOf(1);
  // r / s is the value, above / s and below / s the half gaps, all times 4.
  shiftLeft(&r, unevenGaps ? 2 : 1);
  if (unevenGaps) shiftLeft(&above, 1);
  if (e >= 0) {
    shiftLeft(&r, e);
    shiftLeft(&above, e);
    shiftLeft(&below, e);
  } else {
    shiftLeft(&s, -e);
  }
  if (unevenGaps) shiftLeft(&s, 1);
  shiftLeft(&s, 1);
  // Scale so that the upper end lies in (0.1, 1]: the first digit is never 0.
  int k = 0;
  while (compare(sum(r, above), s) > 0) {
    multiply(&s, 10);
    ++k;
  }
  for (;;) {
    Wide high = sum(r, above);
    multiply(&high, 10);
    if (compare(high, s) > 0) break;
    multiply(&r, 10);
    multiply(&above, 10);
    multiply(&below, 10);
    --k;
  }
  *point = k;
  int count = 0;
  for (;;) {
    multiply(&r, 10);
    multiply(&above, 10);
    multiply(&below, 10);
    int digit = 0;
    while (compare(r, s) >= 0) {
      subtract(&r, s);
      ++digit;
    }
    const bool low = compare(r, below) < 0;
    const bool high = compare(sum(r, above), s) > 0;
    if (!low && !high) {
      digits[count++] = static_cast<char>('0' + digit);
      continue;
    }
    if (low && high) {
      Wide twice = r;
      multiply(&twice, 2);
      if (compare(twice, s) >= 0) ++digit;
    } else if (high) {
      ++digit;
    }
    digits[count++] = static_cast<char>('0' + digit);
    return count;
  }
}

char* appendExponent(char* at, char letter, int exponent) {
  *at++ = letter;
  *at++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  if (exponent >= 100) *at++ = static_cast<char>('0' + exponent / 100);
  *at++ = static_cast<char>('0' + exponent / 10 % 10);
  *at++ = static_cast<char>('0' + exponent % 10);
  return at;
}

// Lists the value (`mantissa` without its hidden bit) with at most `precision`
// digits in fixed point, else with the exponent letter `letter`.
int listFloat(std::uint64_t mantissa, int bits, int exponent, bool negative, int precision,
              char letter, bool marked, char* out) {
  char* at = out;
  if (exponent == 0) {
    *at++ = '0';
  } else {
    if (negative) *at++ = '-';
    char digits[24];
    int point = 0;
    const int count =
        shortestDigits(mantissa | std::uint64_t{1} << (bits - 1), bits, exponent, digits, &point);
    const int needed = point >= 0 ? (count > point ? count : point) : count - point;
    if (point >= -1 && point <= precision && needed <= precision) {
      if (point <= 0) {
        *at++ = '.';
        for (int z = point; z < 0; ++z) *at++ = '0';
        for (int d = 0; d < count; ++d) *at++ = digits[d];
      } else {
        for (int d = 0; d < point; ++d) *at++ = d < count ? digits[d] : '0';
        if (count > point) {
          *at++ = '.';
          for (int d = point; d < count; ++d) *at++ = digits[d];
        }
      }
    } else {
      *at++ = digits[0];
      if (count > 1) {
        *at++ = '.';
        for (int d = 1; d < count; ++d) *at++ = digits[d];
      }
      at = appendExponent(at, letter, point - 1);
      marked = false;  // the letter says which precision it is
    }
  }
  if (marked) *at++ = '#';
  *at = '\0';
  return static_cast<int>(at - out);
}

int bitLength(const Wide& w) {
  if (w.used == 0) return 0;
  int bits = 32 * (w.used - 1);
  for (std::uint32_t top = w.limb[w.used - 1]; top != 0; top >>= 1) ++bits;
  return bits;
}

// The most digits readFloat keeps: past them only whether any is not 0
// matters, which a last digit 1 stands for. Enough for the 17 that a double
// lists with; the arithmetic below then stays within a Wide.
constexpr int kKeptDigits = 20;

}  // namespace

int listSingle(const std::uint8_t* bytes, char* out) {
  const std::uint64_t mantissa =
      std::uint64_t{bytes[2] & 0x7Fu} << 16 | std::uint64_t{bytes[1]} << 8 | bytes[0];
  return listFloat(mantissa, 24, bytes[3], (bytes[2] & 0x80) != 0, 7, 'E', false, out);
}

int listDouble(const std::uint8_t* bytes, char* out) {
  std::uint64_t mantissa = bytes[6] & 0x7Fu;
  for (int k = 5; k >= 0; --k) mantissa = mantissa << 8 | bytes[k];
  return listFloat(mantissa, 56, bytes[7], (bytes[6] & 0x80) != 0, 16, 'D', true, out);
}

bool readFloat(const char* digits, int count, int exponent, bool isDouble, std::uint8_t* bytes) {
  const int bits = isDouble ? 56 : 24;
  const int size = isDouble ? 8 : 4;
  int first = 0;
  while (first < count && digits[first] == '0') ++first;
  Wide value = wideOf(0);
  int kept = 0;
  bool dropped = false;
  for (int k = first; k < count; ++k) {
    if (kept < kKeptDigits) {
      multiply(&value, 10);
      value = sum(value, wideOf(static_cast<std::uint64_t>(digits[k] - '0')));
      ++kept;
    } else {
      dropped = dropped || digits[k] != '0';
      ++exponent;
    }
  }
  if (dropped) {  // strictly between the kept digits and the next: ties round as they should
    multiply(&value, 10);
    value = sum(value, wideOf(1));
    ++kept;
    --exponent;
  }
  for (int k = 0; k < size; ++k) bytes[k] = 0;
  if (value.used == 0) return true;
  // 10^(magnitude - 1) <= value < 10^magnitude; the format holds
  // 2^-129 (1.47E-39) to 2^127 (1.7E+38).
  const int magnitude = kept + exponent;
  if (magnitude > 39) return false;
  if (magnitude < -38) return true;
  Wide scale = wideOf(1);
  for (int k = exponent; k < 0; ++k) multiply(&scale, 10);
  for (int k = 0; k < exponent; ++k) multiply(&value, 10);
  // Scale so that 1 <= value / scale < 2, the value being that times 2^power.
  int power = bitLength(value) - bitLength(scale);
  if (power >= 0) {
    shiftLeft(&scale, power);
  } else {
    shiftLeft(&value, -power);
  }
  if (compare(value, scale) < 0) {
    shiftLeft(&value, 1);
    --power;
  }
  std::uint64_t mantissa = 0;
  for (int k = 0; k < bits; ++k) {
    int bit = 0;
    if (compare(value, scale) >= 0) {
      subtract(&value, scale);
      bit = 1;
    }
    mantissa = mantissa << 1 | static_cast<std::uint64_t>(bit);
    shiftLeft(&value, 1);
  }
  const int rest = compare(value, scale);  // the remainder against half a unit
  if (rest > 0 || (rest == 0 && (mantissa & 1) != 0)) ++mantissa;
  if (mantissa >> bits != 0) {
    mantissa >>= 1;
    ++power;
  }
  // value = 0.1mmm... (binary) x 2^(e - 128), so e = power + 129.
  int biased = power + 129;
  if (biased == 0 && mantissa + 1 >= std::uint64_t{1} << bits) {  // the smallest, rounded up to
    biased = 1;
    mantissa = std::uint64_t{1} << (bits - 1);
  }
  if (biased > 255) return false;
  if (biased < 1) return true;
  for (int k = 0; k < size - 1; ++k) bytes[k] = static_cast<std::uint8_t>(mantissa >> (8 * k));
  bytes[size - 2] &= 0x7F;  // the hidden bit's place holds the sign, here +
  bytes[size - 1] = static_cast<std::uint8_t>(biased);
  return true;
}

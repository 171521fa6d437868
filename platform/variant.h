// Variant: the automation value that methods take and return and that recordsets hold.
// It is a plain value type; conversions between kinds live in platform/convert.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvo {

class Object;  // a late-bound object (platform/dispatch.h)
class VariantArray;

enum class VarType { Empty, Null, Integer, Long, Double, String, Date, Boolean, Object, Array };

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(short v) : v_(static_cast<int16_t>(v)) {}
  Variant(int v) : v_(static_cast<int32_t>(v)) {}
  Variant(double v) : v_(v) {}
  Variant(bool v) : v_(v) {}
  Variant(std::string v) : v_(std::move(v)) {}
  Variant(std::string_view v) : v_(std::string(v)) {}
  Variant(const char* v) : v_(std::string(v)) {}
  Variant(std::shared_ptr<Object> v);
  Variant(std::shared_ptr<VariantArray> v);

  static Variant null();
  // A Date: days since 1899-12-30, the fraction being the time of day.
  static Variant date(double days);

  VarType type() const { return static_cast<VarType>(v_.index()); }
  bool isEmpty() const { return type() == VarType::Empty; }
  bool isNull() const { return type() == VarType::Null; }
  bool isString() const { return type() == VarType::String; }
  bool isObject() const { return type() == VarType::Object; }
  bool isArray() const { return type() == VarType::Array; }
  // Integer, Long or Double (not Date or Boolean).
  bool isNumber() const;

  // Raw access; each requires the matching type().
  int16_t integer() const { return std::get<int16_t>(v_); }
  int32_t lng() const { return std::get<int32_t>(v_); }
  double dbl() const { return std::get<double>(v_); }
  bool boolean() const { return std::get<bool>(v_); }
  double dateDays() const { return std::get<DateValue>(v_).days; }
  const std::string& str() const { return std::get<std::string>(v_); }
  std::string& str() { return std::get<std::string>(v_); }
  // The object or array held, or nullptr when the variant holds something else.
  const std::shared_ptr<Object>& object() const;
  const std::shared_ptr<VariantArray>& array() const;

 private:
  struct NullValue {};
  struct DateValue {
    double days;
  };
  std::variant<std::monostate, NullValue, int16_t, int32_t, double, std::string, DateValue, bool,
               std::shared_ptr<Object>, std::shared_ptr<VariantArray>>
      v_;
};

// A two-dimensional array of variants, rows and columns from 0.
class VariantArray {
 public:
  VariantArray(int32_t rows, int32_t columns);

  int32_t rows() const { return rows_; }
  int32_t columns() const { return columns_; }
  // Fails with "subscript out of range" (9) outside the bounds.
  Variant& at(int32_t row, int32_t column);
  const Variant& at(int32_t row, int32_t column) const;

 private:
  int32_t rows_;
  int32_t columns_;
  std::vector<Variant> cells_;
};

}  // namespace orvo

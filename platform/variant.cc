// Construction and raw access of Variant and VariantArray.
#include "platform/variant.h"

#include "platform/error.h"

namespace orvo {

Variant::Variant(std::shared_ptr<Object> v) : v_(std::move(v)) {}
Variant::Variant(std::shared_ptr<VariantArray> v) : v_(std::move(v)) {}

Variant Variant::null() {
  Variant v;
  // Null is an alternative of its own, apart from the Empty that a new Variant starts as; type()
  // casts the alternative's index to VarType.
  v.v_ = NullValue{};
  return v;
}

Variant Variant::date(double days) {
  Variant v;
  v.v_ = DateValue{days};
  return v;
}

bool Variant::isNumber() const {
  VarType t = type();
  return t == VarType::Integer || t == VarType::Long || t == VarType::Double;
}

const std::shared_ptr<Object>& Variant::object() const {
  // Static because a reference is returned: the empty pointer has to outlive the call.
  static const std::shared_ptr<Object> none;
  auto* p = std::get_if<std::shared_ptr<Object>>(&v_);
  return p ? *p : none;
}

const std::shared_ptr<VariantArray>& Variant::array() const {
  static const std::shared_ptr<VariantArray> none;
  auto* p = std::get_if<std::shared_ptr<VariantArray>>(&v_);
  return p ? *p : none;
}

// Negative sizes become 0. cells_ is sized from the clamped members, so they must stay declared
// before it; widening first keeps the product out of int32_t overflow.
VariantArray::VariantArray(int32_t rows, int32_t columns)
    : rows_(rows < 0 ? 0 : rows),
      columns_(columns < 0 ? 0 : columns),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(columns_)) {}

Variant& VariantArray::at(int32_t row, int32_t column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
    raise(errc::kSubscriptOutOfRange);
  }
  // Cells lie row by row: with 3 columns, (2, 1) is cell 2 * 3 + 1 = 7.
  return cells_[static_cast<size_t>(row) * columns_ + column];
}

const Variant& VariantArray::at(int32_t row, int32_t column) const {
  // Shares the bounds check; the other overload modifies nothing itself.
  return const_cast<VariantArray*>(this)->at(row, column);
}

}  // namespace orvo

// In-memory request, response and value stores.
#include "platform/page_objects.h"

#include <typeinfo>

#include "platform/error.h"
#include "platform/text.h"

namespace orvo {

MemRequest::MemRequest(KeyValues query, KeyValues form, KeyValues serverVariables)
    : query_(std::move(query)),
      form_(std::move(form)),
      serverVariables_(std::move(serverVariables)) {}

std::string MemRequest::item(std::string_view key) const {
  if (query_.contains(key)) return query_.get(key);
  if (form_.contains(key)) return form_.get(key);
  return serverVariables_.get(key);
}

std::string MemRequest::queryString(std::string_view key) const { return query_.get(key); }
std::string MemRequest::form(std::string_view key) const { return form_.get(key); }
std::string MemRequest::serverVariables(std::string_view key) const {
  return serverVariables_.get(key);
}

bool MemRequest::contains(std::string_view key) const {
  return query_.contains(key) || form_.contains(key) || serverVariables_.contains(key);
}

void MemResponse::write(std::string_view text) {
  if (ended_) return;
  if (limit_ != 0 && body_.size() + text.size() > limit_ + (overflowed_ ? kErrorReserve : 0)) {
    overflowed_ = true;
    raise(errc::kOutOfMemory);
  }
  body_.append(text);
}

void MemResponse::refuse(size_t start) {
  body_.resize(start);
  overflowed_ = true;
  raise(errc::kOutOfMemory);
}

void MemResponse::reserve(size_t bytes) {
  if (!ended_) body_.reserve(body_.size() + bytes);
}

MemResponse* appendableResponse(Response& response) {
  return typeid(response) == typeid(MemResponse) ? static_cast<MemResponse*>(&response) : nullptr;
}

void MemResponse::setStatus(int status) {
  if (!ended_) status_ = status;
}

void MemResponse::setContentType(std::string_view contentType) {
  if (!ended_) contentType_ = contentType;
}

Variant MemValueStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(lowerText(key));
  return it == values_.end() ? Variant() : it->second;
}

void MemValueStore::set(std::string_view key, Variant value) {
  std::lock_guard lock(mutex_);
  values_[lowerText(key)] = std::move(value);
}

void MemValueStore::clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

}  // namespace orvo

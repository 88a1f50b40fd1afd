#pragma once
// The payables records as the command interface reads and writes them.
#include "json/read.hpp"
#include "json.hpp"
#include "payables/allocations.hpp"
#include "payables/attachments.hpp"
#include "payables/bills.hpp"
#include "payables/vendors.hpp"

namespace payables {

// A list of records as a JSON array, each written by its to_json.
template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace payables

namespace payables::vendors {
json_read::Read<void> read_record(const Json& value, Vendor& out);
Json to_json(const Vendor& vendor);
Json to_json(const VendorSummary& summary);
}  // namespace payables::vendors

namespace payables::bills {
json_read::Read<void> read_record(const Json& value, BillLineInput& out);
json_read::Read<void> read_record(const Json& value, BillInput& out);
Json to_json(const Bill& bill);
Json to_json(const BillLine& line);
Json to_json(const BillDetail& detail);
}  // namespace payables::bills

namespace payables::allocations {
Json to_json(const OpenItem& item);
Json to_json(const Application& application);
}  // namespace payables::allocations

namespace payables::attachments {
// From an object with the three keys, or an array of the three texts in their order.
json_read::Read<void> read_record(const Json& value, Attachment& out);
Json to_json(const Attachment& attachment);
}  // namespace payables::attachments

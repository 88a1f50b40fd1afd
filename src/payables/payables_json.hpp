#pragma once
// The payables records as the command interface reads and writes them.
#include "json/read.hpp"
#include "json/write.hpp"
#include "json.hpp"
#include "payables/allocations.hpp"
#include "payables/attachments.hpp"
#include "payables/aging.hpp"
#include "payables/bills.hpp"
#include "payables/owner.hpp"
#include "payables/payments.hpp"
#include "payables/vendors.hpp"

namespace payables {

// A list of records as a JSON array, each written by its to_json.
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
json_read::Read<void> read_record(const Json& value, OpeningBalance& out);
}  // namespace payables::bills

namespace payables::allocations {
Json to_json(const OpenItem& item);
Json to_json(const Application& application);
json_read::Read<void> read_record(const Json& value, BillAmount& out);
json_read::Read<void> read_record(const Json& value, ApplyInput& out);
}  // namespace payables::allocations

namespace payables::payments {
json_read::Read<void> read_record(const Json& value, Allocation& out);
json_read::Read<void> read_record(const Json& value, PaymentInput& out);
Json to_json(const Payment& payment);
Json to_json(const PaymentDetail& detail);
}  // namespace payables::payments

namespace payables::attachments {
// From an object with the three keys, or an array of the three texts in their order.
json_read::Read<void> read_record(const Json& value, Attachment& out);
Json to_json(const Attachment& attachment);
}  // namespace payables::attachments

namespace payables::owner {
json_read::Read<void> read_record(const Json& value, ReimbursementInput& out);
Json to_json(const OwnerActivity& activity);
Json to_json(const OwnerAccount& account);
}  // namespace payables::owner

namespace payables::aging {
inline Json to_json(const AgingReport& aging) {
  return ::reports::aging::to_json(aging.report, "vendors", "vendorId", "vendorName");
}
}  // namespace payables::aging

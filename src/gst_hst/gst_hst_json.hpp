#pragma once
// The GST/HST records as the pages send and receive them.
#include "gst_hst/payments.hpp"
#include "gst_hst/periods.hpp"
#include "gst_hst/returns.hpp"
#include "json.hpp"
#include "json/read.hpp"

namespace gst_hst {

json_read::Read<void> read_record(const Json& value, FileInput& out);
json_read::Read<void> read_record(const Json& value, PaymentInput& out);

Json to_json(const Figures& figures);
Json to_json(const FiledReturn& filed);
Json to_json(const Period& period);
Json to_json(const Payment& payment);

}  // namespace gst_hst

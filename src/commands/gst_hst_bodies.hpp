#pragma once
// Commands of the GST/HST filings: frequency, periods, returns and payments. Each needs the
// sales_tax module.
#include "commands/dispatch.hpp"

namespace commands {

Result<Json> set_gst_hst_frequency(Context&, const Args&);
Result<Json> gst_hst_periods(Context&, const Args&);
Result<Json> file_gst_hst_return(Context&, const Args&);
Result<Json> void_gst_hst_return(Context&, const Args&);
Result<Json> record_gst_hst_payment(Context&, const Args&);
Result<Json> void_gst_hst_payment(Context&, const Args&);
Result<Json> gst_hst_payments(Context&, const Args&);

}  // namespace commands

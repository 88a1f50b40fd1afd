#include "gst_hst/gst_hst_json.hpp"

namespace gst_hst {

json_read::Read<void> read_record(const Json& value, FileInput& out) {
  std::optional<std::int64_t> instalments;
  auto done = json_read::Fields(value, "struct FileInput")
                  .get("periodStart", out.period_start)
                  .get("periodEnd", out.period_end)
                  .get("filedDate", out.filed_date)
                  .get("instalmentsCents", instalments)
                  .done();
  out.instalments_cents = instalments.value_or(0);
  return done;
}

json_read::Read<void> read_record(const Json& value, PaymentInput& out) {
  return json_read::Fields(value, "struct PaymentInput")
      .get("date", out.date)
      .get("accountId", out.account_id)
      .get("amountCents", out.amount_cents)
      .get("returnId", out.return_id)
      .get_or_default("reference", out.reference)
      .done();
}

Json to_json(const Figures& figures) {
  return {{"salesCents", figures.sales_cents},
          {"collectedCents", figures.collected_cents},
          {"itcCents", figures.itc_cents},
          {"netCents", figures.net_cents}};
}

Json to_json(const FiledReturn& filed) {
  return {{"id", filed.id},
          {"filedDate", filed.filed_date},
          {"figures", to_json(filed.figures)},
          {"instalmentsCents", filed.instalments_cents},
          {"balanceCents", filed.balance_cents},
          {"paidCents", filed.paid_cents}};
}

Json to_json(const Period& period) {
  return {{"start", period.start},
          {"end", period.end},
          {"dueDate", period.due_date},
          {"status", period.status},
          {"figures", to_json(period.figures)},
          {"filed", period.filed ? to_json(*period.filed) : Json(nullptr)}};
}

Json to_json(const Payment& payment) {
  return {{"id", payment.id},
          {"date", payment.date},
          {"accountName", payment.account_name},
          {"amountCents", payment.amount_cents},
          {"returnId", payment.return_id ? Json(*payment.return_id) : Json(nullptr)},
          {"periodEnd", payment.period_end ? Json(*payment.period_end) : Json(nullptr)},
          {"reference", payment.reference},
          {"voided", payment.voided}};
}

}  // namespace gst_hst

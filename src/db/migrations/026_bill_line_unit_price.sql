-- The rate of a bill line entered as quantity times rate.
ALTER TABLE bill_lines ADD COLUMN unit_price_cents INTEGER;

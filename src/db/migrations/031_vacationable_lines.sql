-- Whether a pay-stub line earns vacation pay, set line by line from now on; existing lines
-- start from the rule by kind. Also an amount an employee asks to have held from every pay.
ALTER TABLE pay_stub_lines ADD COLUMN vacationable INTEGER NOT NULL DEFAULT 1 CHECK (vacationable IN (0, 1));
UPDATE pay_stub_lines SET vacationable = 0 WHERE kind IN ('bonus', 'vacation', 'vacation_payout');

ALTER TABLE employees ADD COLUMN held_cents INTEGER NOT NULL DEFAULT 0 CHECK (held_cents >= 0);
ALTER TABLE employees ADD COLUMN held_note TEXT NOT NULL DEFAULT '';

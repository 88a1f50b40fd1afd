-- Meals & Entertainment, for new companies only: a chart already in use stays as its owner
-- set it up.
INSERT INTO accounts (number, name, type, is_system, gifi_code)
  SELECT '6270', 'Meals & Entertainment', 'expense', 0, '8523'
  WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE number = '6270')
    AND NOT EXISTS (SELECT 1 FROM journal_entries);

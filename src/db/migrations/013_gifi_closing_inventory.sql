-- Closing inventory for the year-end count adjustment, unless the account was repurposed.
UPDATE accounts SET gifi_code = '8500'
  WHERE number = '5100' AND name = 'Inventory Adjustment (Year-End Count)' AND gifi_code IS NULL;

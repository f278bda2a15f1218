-- Verify is not a table.
Verify = 5

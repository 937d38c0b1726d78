-- A staged renewal's period is the firm's wall time (the edge action hands
-- over the wall time of the instant sent), so it goes back to an instant
-- through the firm's zone: through UTC a renewal starting at midnight in
-- Istanbul was stored as 03:00, and one ending late in the evening ended the
-- next day.
SELECT internal.mend_function(
    'public.stage_contract_renewal(uuid, uuid, timestamp, timestamp, numeric, text, jsonb, text, text, boolean, boolean)',
    'new_start_date AT TIME ZONE ''UTC'', new_end_date AT TIME ZONE ''UTC''',
    'new_start_date AT TIME ZONE firm.zone(), new_end_date AT TIME ZONE firm.zone()');

-- The waiting maintenances (those the program reads as scheduled or assigned:
-- any status but the texts of the other states, case aside) are this month's
-- few among a firm's years of finished visits. The pending list reads them in
-- its order and the dashboard counts them; both read them through this index.
-- Its condition is the reads' own words, so the planner takes it under the row
-- rules too: the rules still decide which of these rows each caller gets.
CREATE INDEX maintenances_waiting_idx ON public.maintenances (date DESC, id)
    WHERE lower(status) NOT IN ('in_progress', 'inprogress', 'paused', 'completed', 'cancelled', 'canceled', 'postponed');

-- What the planner knows of the statuses as the reads compare them: without it
-- it guesses three rows of four for the condition above, reads the whole table
-- for the count and walks the date index past every finished visit for the list.
CREATE STATISTICS maintenances_status_lower_stats ON (lower(status)) FROM public.maintenances;
ANALYZE public.maintenances;

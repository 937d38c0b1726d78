-- A month's status counts end where the firm's next month begins. The end was
-- the month's start plus one month in the session's zone: in UTC, 21:00 on the
-- 28th of February plus a month is 21:00 on the 28th of March, so the counts of
-- March (and of every month after a shorter one, December's 31st among them)
-- lost their last days.
CREATE OR REPLACE FUNCTION internal.monthly_status_counts(p_year integer, p_month integer, p_activations boolean)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT h.entity_type, count(*)::integer
    FROM public.entity_status_history h
    WHERE h.changed_at >= firm.month_start($1, $2)
      AND h.changed_at < firm.month_end($1, $2)
      AND h.new_is_active = $3 AND h.previous_is_active = NOT $3
    GROUP BY h.entity_type
    ORDER BY h.entity_type
$$;

-- Monthly statistics over the activation history (entity_status_history,
-- written by the actions that change an entity's activity and by the
-- program's own records of customers).

-- The firm counts its months in Turkish time.
CREATE FUNCTION internal.firm_month_start(p_year integer, p_month integer) RETURNS timestamptz
LANGUAGE sql STABLE AS $$
    SELECT make_timestamp(p_year, p_month, 1, 0, 0, 0) AT TIME ZONE 'Europe/Istanbul'
$$;

-- Counts of one month by entity type: activations (inactive -> active) or deactivations.
CREATE FUNCTION internal.monthly_status_counts(p_year integer, p_month integer, p_activations boolean)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    SELECT h.entity_type, count(*)::integer
    FROM public.entity_status_history h
    WHERE h.changed_at >= internal.firm_month_start($1, $2)
      AND h.changed_at < internal.firm_month_start($1, $2) + interval '1 month'
      AND h.new_is_active = $3 AND h.previous_is_active = NOT $3
    GROUP BY h.entity_type
    ORDER BY h.entity_type
$$;

-- The changes of a period as the status dashboard shows them: each history
-- row with its building, customer, technician, the elevators it concerns and
-- their monthly fee. The bounds are wall times of the firm (Turkish time).
CREATE FUNCTION internal.detailed_status_changes(p_from timestamp, p_to timestamp, p_activations boolean)
RETURNS jsonb
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    WITH changes AS (
        SELECT h.*,
               CASE h.entity_type
                   WHEN 'building' THEN (SELECT b.id FROM public.buildings b WHERE b.id::text = h.entity_id)
                   WHEN 'block' THEN (SELECT k.building_id FROM public.blocks k WHERE k.id::text = h.entity_id)
                   WHEN 'elevator' THEN (SELECT e.building_id FROM public.elevators e WHERE e.id = h.entity_id)
                   WHEN 'customer' THEN (SELECT b.id FROM public.buildings b WHERE b.manager_id::text = h.entity_id
                                         ORDER BY b.name LIMIT 1)
               END AS building_id
        FROM public.entity_status_history h
        WHERE h.changed_at >= ($1 AT TIME ZONE 'Europe/Istanbul')
          AND h.changed_at < ($2 AT TIME ZONE 'Europe/Istanbul')
          AND h.new_is_active = $3 AND h.previous_is_active = NOT $3
    ),
    described AS (
        SELECT c.changed_at, jsonb_build_object(
            'id', c.id,
            'entity_id', c.entity_id,
            'entity_type', c.entity_type,
            'entity_name', c.entity_name,
            'changed_at', c.changed_at,
            'previous_status', c.previous_status,
            'new_status', c.new_status,
            'previous_is_active', c.previous_is_active,
            'new_is_active', c.new_is_active,
            'changed_fields', c.changed_fields,
            'additional_note', c.notes,
            'deactivation_reason', CASE WHEN $3 THEN NULL
                                        ELSE coalesce(nullif(c.notes, ''), b.deactivation_reason) END,
            'building_id', b.id,
            'building_name', b.name,
            'province', b.province,
            'district', b.district,
            'customer_name', m.name,
            'customer_phone', m.phone,
            'customer_email', m.email,
            'technician_name', t.name,
            'block_count', (SELECT count(*)::integer FROM public.blocks k WHERE k.building_id = b.id),
            'fee', coalesce(el.fee, 0),
            CASE WHEN $3 THEN 'activated_elevator_count' ELSE 'elevator_count' END, el.n,
            'elevators', coalesce(el.list, '[]'::jsonb)
        ) AS item
        FROM changes c
        LEFT JOIN public.buildings b ON b.id = c.building_id
        LEFT JOIN public.profiles m ON m.id = b.manager_id
        LEFT JOIN public.profiles t ON t.id = b.primary_technician_id
        LEFT JOIN LATERAL (
            SELECT sum(coalesce(e.monthly_maintenance_fee, 0)) AS fee, count(*)::integer AS n,
                   jsonb_agg(jsonb_build_object('id', e.id, 'serial_number', e.serial_number,
                                                'manufacturer', e.manufacturer, 'model', e.model,
                                                'monthly_maintenance_fee', e.monthly_maintenance_fee)
                             ORDER BY e.custom_label, e.id) AS list
            FROM public.elevators e
            WHERE (c.entity_type = 'building' AND e.building_id = b.id)
               OR (c.entity_type = 'block' AND e.block_id::text = c.entity_id)
               OR (c.entity_type = 'elevator' AND e.id = c.entity_id)
               OR (c.entity_type = 'customer'
                   AND e.building_id IN (SELECT cb.id FROM public.buildings cb WHERE cb.manager_id::text = c.entity_id))
        ) el ON true
    )
    SELECT coalesce(jsonb_agg(d.item ORDER BY d.changed_at DESC), '[]'::jsonb) FROM described d
$$;

-- The four procedures the program calls. Like the history's row rules they
-- answer the firm's staff only (others get nothing); they read the tables
-- with the owner's rights so the helpers can stay out of reach.
CREATE FUNCTION internal.may_read_status_history() RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT auth.is_staff() OR coalesce(auth.role() = 'service_role', false)
$$;

CREATE FUNCTION public.get_monthly_activation_stats_v2(p_year integer, p_month integer)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT * FROM internal.monthly_status_counts($1, $2, true) WHERE internal.may_read_status_history()
$$;

CREATE FUNCTION public.get_monthly_deactivation_stats_v3(p_year integer, p_month integer)
RETURNS TABLE (entity_type text, count integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT * FROM internal.monthly_status_counts($1, $2, false) WHERE internal.may_read_status_history()
$$;

CREATE FUNCTION public.get_detailed_activations_v17(start_date timestamp, end_date timestamp) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT CASE WHEN internal.may_read_status_history() THEN internal.detailed_status_changes($1, $2, true)
                ELSE '[]'::jsonb END
$$;

CREATE FUNCTION public.get_detailed_deactivations_v18(start_date timestamp, end_date timestamp) RETURNS jsonb
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT CASE WHEN internal.may_read_status_history() THEN internal.detailed_status_changes($1, $2, false)
                ELSE '[]'::jsonb END
$$;

REVOKE ALL ON FUNCTION internal.firm_month_start(integer, integer),
    internal.monthly_status_counts(integer, integer, boolean),
    internal.detailed_status_changes(timestamp, timestamp, boolean),
    internal.may_read_status_history() FROM PUBLIC;
REVOKE ALL ON FUNCTION public.get_monthly_activation_stats_v2(integer, integer),
    public.get_monthly_deactivation_stats_v3(integer, integer),
    public.get_detailed_activations_v17(timestamp, timestamp),
    public.get_detailed_deactivations_v18(timestamp, timestamp) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.get_monthly_activation_stats_v2(integer, integer),
    public.get_monthly_deactivation_stats_v3(integer, integer),
    public.get_detailed_activations_v17(timestamp, timestamp),
    public.get_detailed_deactivations_v18(timestamp, timestamp) TO authenticated, service_role;

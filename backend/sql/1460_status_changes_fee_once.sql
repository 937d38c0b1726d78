-- A period's status changes carry each elevator's fee once. Activating a
-- customer writes a row for the customer, its building and each elevator, and
-- every one of them concerns the same elevators; summed over the rows, the
-- dashboard's "Bakıma Eklenen" counted an elevator's fee three times. Each
-- elevator's fee now goes to one row of the period: the widest change that
-- concerns it (customer, then building, block, elevator), the earliest of
-- those when there are several. The rows keep the elevators they concern.
CREATE OR REPLACE FUNCTION internal.detailed_status_changes(p_from timestamp, p_to timestamp, p_activations boolean)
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
               END AS building_id,
               CASE h.entity_type WHEN 'customer' THEN 1 WHEN 'building' THEN 2 WHEN 'block' THEN 3 ELSE 4 END AS breadth
        FROM public.entity_status_history h
        WHERE h.changed_at >= ($1 AT TIME ZONE 'Europe/Istanbul')
          AND h.changed_at < ($2 AT TIME ZONE 'Europe/Istanbul')
          AND h.new_is_active = $3 AND h.previous_is_active = NOT $3
    ),
    concerned AS (
        SELECT c.id AS change_id, c.breadth, c.changed_at, e.id AS elevator_id,
               coalesce(e.monthly_maintenance_fee, 0) AS fee
        FROM changes c
        JOIN public.elevators e
          ON (c.entity_type = 'building' AND e.building_id = c.building_id)
          OR (c.entity_type = 'block' AND e.block_id::text = c.entity_id)
          OR (c.entity_type = 'elevator' AND e.id = c.entity_id)
          OR (c.entity_type = 'customer'
              AND e.building_id IN (SELECT cb.id FROM public.buildings cb WHERE cb.manager_id::text = c.entity_id))
    ),
    owned AS (
        SELECT DISTINCT ON (elevator_id) elevator_id, change_id, fee
        FROM concerned
        ORDER BY elevator_id, breadth, changed_at, change_id
    ),
    fees AS (
        SELECT change_id, sum(fee) AS fee FROM owned GROUP BY change_id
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
            'fee', coalesce(f.fee, 0),
            CASE WHEN $3 THEN 'activated_elevator_count' ELSE 'elevator_count' END, el.n,
            'elevators', coalesce(el.list, '[]'::jsonb)
        ) AS item
        FROM changes c
        LEFT JOIN fees f ON f.change_id = c.id
        LEFT JOIN public.buildings b ON b.id = c.building_id
        LEFT JOIN public.profiles m ON m.id = b.manager_id
        LEFT JOIN public.profiles t ON t.id = b.primary_technician_id
        LEFT JOIN LATERAL (
            SELECT count(*)::integer AS n,
                   jsonb_agg(jsonb_build_object('id', e.id, 'serial_number', e.serial_number,
                                                'manufacturer', e.manufacturer, 'model', e.model,
                                                'monthly_maintenance_fee', e.monthly_maintenance_fee)
                             ORDER BY e.custom_label, e.id) AS list
            FROM concerned k JOIN public.elevators e ON e.id = k.elevator_id
            WHERE k.change_id = c.id
        ) el ON true
    )
    SELECT coalesce(jsonb_agg(d.item ORDER BY d.changed_at DESC), '[]'::jsonb) FROM described d
$$;
REVOKE ALL ON FUNCTION internal.detailed_status_changes(timestamp, timestamp, boolean) FROM PUBLIC;

-- An elevator is put into a block of its own building, by a manager or the
-- building's primary technician, as elevator-operations assignElevatorToBlockDirect
-- does; before, the table let any technician move any elevator into any
-- block, another building's too.
SELECT internal.mend_function('internal.guard_elevator_update()',
    'IF ''block_id'' = ANY (v_changed) AND v_changed <@ ARRAY[''block_id'', ''block_name'', ''custom_label''] THEN',
    'IF ''block_id'' = ANY (v_changed) AND v_changed <@ ARRAY[''block_id'', ''block_name'', ''custom_label'']
       AND auth.is_primary_technician_of(NEW.building_id::text)
       AND (NEW.block_id IS NULL OR EXISTS (SELECT 1 FROM public.blocks k
                                            WHERE k.id = NEW.block_id AND k.building_id = NEW.building_id)) THEN');

1DELETE -- '
FROM other_db.T -- '
